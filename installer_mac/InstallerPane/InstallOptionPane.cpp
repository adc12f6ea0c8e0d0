#include "InstallOptionPane.h"

#include <utility>

#include "FileSystemPort.h"
#include "SystemVersionPort.h"
#include "TextsPort.h"
#include "WorkspacePort.h"

namespace {
// The last system version on which the warnings run (10.5.x).
const unsigned kLastWarnedVersion = 0x105F;
} // namespace

const char* const InstallOptionPane::kApplicationName = "Tintwise QZ.app";

InstallOptionPane::InstallOptionPane(PanePorts ports, std::string optionFolder, std::string application,
                                     std::ostream& log)
    : ports_(std::move(ports)), optionFolder_(std::move(optionFolder)), application_(std::move(application)), log_(log)
{
}

std::string InstallOptionPane::title() { return ports_.texts.text("InstallOptionPaneTitle"); }

void InstallOptionPane::awakeFromNib()
{
    message_ = ports_.texts.text("CheckUpdateMessage");
    checkBoxTitle_ = ports_.texts.text("CheckUpdateCheckBoxTitle");
    checkUpdate_ = true;
}

void InstallOptionPane::didEnterPane()
{
    previousEnabled_ = false;
    if (ports_.system.version() > kLastWarnedVersion)
        return;
    // Advice only: the installation goes on whatever the answer.
    CheckOtherVolumeApplication(ports_, kApplicationName);
    CheckLaunchVolumeApplication(ports_, kApplicationName);
}

void InstallOptionPane::didExitPane()
{
    previousEnabled_ = false;
    const std::string on = optionFolder_ + "InstallOption_true.xml";
    const std::string off = optionFolder_ + "InstallOption_false.xml";
    const std::string& chosen = checkUpdate_ ? on : off;
    const std::string& other = checkUpdate_ ? off : on;
    const std::string target = optionFolder_ + "InstallOption.xml";

    // The chosen variant replaces an earlier choice in one step; the other goes only once the choice is in
    // place, so a failed move leaves both variants for the next installation.
    bool placed = !ports_.files.exists(chosen);
    std::string reason;
    if (!placed) {
        placed = ports_.files.move(chosen, target, &reason);
        if (!placed)
            log_ << "cannot put " << chosen << " in place as " << target << ": " << reason << "\n";
    }
    if (placed && ports_.files.exists(other) && !ports_.files.remove(other, &reason))
        log_ << "cannot remove " << other << ": " << reason << "\n";
    if (!ports_.workspace.openFile(application_))
        log_ << "cannot start " << application_ << "\n";
}
