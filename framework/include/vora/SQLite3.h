// Thin wrapper over one SQLite 3 connection: open, run SQL, rows back as text.
#pragma once
#include <string>
#include <vector>

#include "vora/Uncopyable.h"

namespace vora {

class SQLite3 : Uncopyable {
public:
    class Impl;

    struct Table {
        std::vector<std::string> columns;
        // Values as text in column order; NULL reads as "".
        std::vector<std::vector<std::string>> rows;
    };

    SQLite3();
    ~SQLite3();

    // 0 on success, vora::kErrorGeneral when the file cannot be opened (the wrapper stays closed).
    int open(const std::string& path);
    // SQLite's result of the close; 0 when nothing was open.
    int close();
    // Runs one or more statements of fixed text. Throws vora::exception with
    // SQLite's message on failure, or when no database is open.
    Table exec(const std::string& sql);
    // Runs one statement whose "?" parameters are bound, in order, to the texts
    // given: values from outside never become part of the SQL text. Throws
    // vora::invalid_argument when the count of values does not match.
    Table exec(const std::string& sql, const std::vector<std::string>& params);

private:
    Impl* impl_;
};

} // namespace vora
