// The stand-in image editor: documents of one fill colour, each shown in a window centred on the main screen.
#pragma once

#include <memory>

#include "DocumentWindow.h"
#include "StandInApplication.h"
#include "appkit/WindowTypes.h"

namespace twqz::osa {

// A CMYK colour is shown as (1 - c)(1 - k), (1 - m)(1 - k), (1 - y)(1 - k): the editor's document
// profile is plain device CMYK. The one script of JavaScript it understands sets up the soft proof.
class PhotoshopStandIn : public StandInApplication {
public:
    using StandInApplication::StandInApplication;

    bool perform(const ScriptStatement& statement, const std::string& javaScript,
                 std::optional<Descriptor>& returned) override;
    std::vector<std::string> documents() const override;
    // The profile of the soft proof set up last; empty when none.
    const std::string& softProofProfile() const { return softProof_; }

private:
    struct Document {
        std::string name;
        long width = 0, height = 0;
        std::string mode;
        std::unique_ptr<DocumentWindow> window;
    };

    Document* named(const std::string& name);
    void close(std::size_t index);
    static ScriptBounds centred(long width, long height);
    bool softProof(const std::string& javaScript);

    std::vector<std::unique_ptr<Document>> docs_;
    std::string softProof_;
};

} // namespace twqz::osa
