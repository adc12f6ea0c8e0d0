// The stand-in document viewer: opens files as documents with pages, each shown in a window at its bounds.
#pragma once

#include <array>
#include <map>
#include <memory>

#include "DocumentWindow.h"
#include "StandInApplication.h"
#include "appkit/WindowTypes.h"

namespace twqz::osa {

// A document shows its current page's colour. pageColours gives the colours of a file's pages (one
// white page when the file is not listed); it belongs to the host and outlives the application.
class AcrobatStandIn : public StandInApplication {
public:
    AcrobatStandIn(std::string name, std::string bundlePath, std::string version,
                   const std::map<std::string, std::vector<appkit::RGB>>& pageColours);

    bool perform(const ScriptStatement& statement, const std::string& javaScript,
                 std::optional<Descriptor>& returned) override;
    std::vector<std::string> documents() const override;

private:
    struct Document {
        std::string path;  // POSIX
        std::string alias; // the file alias as text
        ScriptBounds bounds;
        std::vector<appkit::RGB> pages;
        long page = 1;
        bool fitPage = false;
        std::map<long, std::array<double, 4>> crops;
        std::unique_ptr<DocumentWindow> window;
    };

    // The document of a 1-based index; null outside the list.
    Document* at(const ScriptToken& index);
    bool open(const std::string& colonPath, std::optional<Descriptor>& returned);
    void showPage(Document& d);

    const std::map<std::string, std::vector<appkit::RGB>>& pageColours_;
    std::vector<std::unique_ptr<Document>> docs_;
};

} // namespace twqz::osa
