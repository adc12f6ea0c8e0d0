// The plug-in's process-wide configuration ("config_twcore.xml"), its measure log and the edition flag.
#pragma once

#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "huecalc/ColourRecords.h"

class TWProcsConfig {
public:
    // The one instance, loaded on first use.
    static TWProcsConfig* Inst();

    // Re-reads the configuration file and reopens the measure log (appending).
    // A missing or malformed file keeps every setting as it was.
    void load();
    // Closes the measure log and turns software patches off until the next
    // load; the log path and the edition flag stay.
    void release();

    // One line: label, TAB, text, LF, flushed; nothing while no log is open.
    void measureLog(const std::string& label, const std::string& text);
    // "Measure RGB": R, G, B as 0..255 integers, then X, Y, Z, x, y measured.
    void measureLogRGB(const colour& patch, const colour& measured);
    // "Measure CMYK": C, M, Y, K as 0..100 integers, then X, Y, Z, x, y measured.
    void measureLogCMYK(const colour& patch, const colour& measured);

    bool useSoftwarePatch() const;
    bool getIsQZ() const;
    void InitIsQZ(bool isQZ);

    // The folder that holds the configuration file; empty when the common
    // application-data folder cannot be found.
    static std::string configurationDirectory();

    TWProcsConfig(const TWProcsConfig&) = delete;
    TWProcsConfig& operator=(const TWProcsConfig&) = delete;

private:
    TWProcsConfig();

    // Workers log and read the flags while a session's set-up or clean-up
    // reloads or releases them.
    mutable std::mutex lock_;
    std::string measureLogPath_;
    bool useSoftwarePatch_;
    bool isQZ_;
    std::unique_ptr<std::ofstream> log_;
};
