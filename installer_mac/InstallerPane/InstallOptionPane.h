// The installation's one question, whether the application may check for updates, and what leaving it does.
#pragma once

#include <ostream>
#include <string>

#include "PaneFileSearch.h"

class InstallOptionPane {
public:
    // optionFolder: where "InstallOption.xml" and its two variants live, ending in "/"; application: the
    // installed program opened when the pane is left. Failures are written to log.
    InstallOptionPane(PanePorts ports, std::string optionFolder, std::string application, std::ostream& log);

    std::string title();
    // The question's texts, with the check box on.
    void awakeFromNib();
    // On systems up to 10.5.x, the warnings about other copies of the application.
    void didEnterPane();
    // Puts the chosen variant in place as "InstallOption.xml", then removes the other, then opens the application.
    void didExitPane();

    const std::string& message() const { return message_; }
    const std::string& checkBoxTitle() const { return checkBoxTitle_; }
    bool checkUpdate() const { return checkUpdate_; }
    void setCheckUpdate(bool on) { checkUpdate_ = on; }
    bool previousEnabled() const { return previousEnabled_; }

    static const char* const kApplicationName;

private:
    PanePorts ports_;
    std::string optionFolder_;
    std::string application_;
    std::ostream& log_;
    std::string message_;
    std::string checkBoxTitle_;
    bool checkUpdate_ = true;
    bool previousEnabled_ = true;
};
