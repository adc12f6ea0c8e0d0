/*
 * Builds the lookup data that ties a command name to the code that answers it. Each row joins a
 * name, the Bytes or Strings kind marker, and a factory that creates one handler class. Filling
 * the table runs no handler code: it stores factories, and a handler comes into being when a
 * caller invokes the factory from its row. The table is built on the first request and afterwards
 * shared read-only, so callers see the same rows in the same order. A handler's header must be
 * included here, since its factory needs the complete class.
 */
#include "TWProcs.h"

#include "DeclineProc.h"
#include "MediaEmulation/FlexTWMediaEmulationBeginMeasurement.h"
#include "MediaEmulation/FlexTWMediaEmulationCreateProfile.h"
#include "MediaEmulation/FlexTWMediaEmulationEndMeasurement.h"
#include "MediaEmulation/FlexTWMediaEmulationEstimate3DLUT.h"
#include "MediaEmulation/FlexTWMediaEmulationGetColorPatches.h"
#include "MediaEmulation/FlexTWMediaEmulationMeasureCancelMeasurement.h"
#include "MediaEmulation/FlexTWMediaEmulationMeasureCleanup.h"
#include "MediaEmulation/FlexTWMediaEmulationMeasureComplete.h"
#include "MediaEmulation/FlexTWMediaEmulationMeasureProgress.h"
#include "MediaEmulation/FlexTWMediaEmulationMeasureSetup.h"
#include "TintwiseDI/FlexTWDIApplyEmulationData.h"
#include "TintwiseDI/FlexTWDICloseMainWindow.h"
#include "TintwiseDI/FlexTWDICompleteWizard.h"
#include "TintwiseDI/FlexTWDIGetCalModeForCurrentSignal.h"
#include "TintwiseDI/FlexTWDIGetColorModeIndex.h"
#include "TintwiseDI/FlexTWDIGetCorrelationInfo.h"
#include "TintwiseDI/FlexTWDIGetEmulationIndex.h"
#include "TintwiseDI/FlexTWDIGetGammaIndexList.h"
#include "TintwiseDI/FlexTWDIGetGamutIndexList.h"
#include "TintwiseDI/FlexTWDIGetKeyLockState.h"
#include "TintwiseDI/FlexTWDIGetMonitorParameter.h"
#include "TintwiseDI/FlexTWDIGetRangeExtensionEnable.h"
#include "TintwiseDI/FlexTWDIGetStatusOfNetworkSetting.h"
#include "TintwiseDI/FlexTWDIGetSystemChromaticity.h"
#include "TintwiseDI/FlexTWDIGetWhitePointIndexList.h"
#include "TintwiseDI/FlexTWDIInitializeWizard.h"
#include "TintwiseDI/FlexTWDIOpenMainWindow.h"
#include "TintwiseDI/FlexTWDIResetEmulationData.h"
#include "TintwiseDI/FlexTWDIResetStandardModeResult.h"
#include "TintwiseDI/FlexTWDISaveEmulationData.h"
#include "TintwiseDI/FlexTWDISetBrightnessValue.h"
#include "TintwiseDI/FlexTWDISetColorModeIndex.h"
#include "TintwiseDI/FlexTWDISetColorModeName.h"
#include "TintwiseDI/FlexTWDISetColorModeType.h"
#include "TintwiseDI/FlexTWDISetEmulationIndex.h"
#include "TintwiseDI/FlexTWDISetGammaValue.h"
#include "TintwiseDI/FlexTWDISetGamutClipping.h"
#include "TintwiseDI/FlexTWDISetGamutValue.h"
#include "TintwiseDI/FlexTWDISetHLGSystemGammaClippingValue.h"
#include "TintwiseDI/FlexTWDISetHLGSystemGammaValue.h"
#include "TintwiseDI/FlexTWDISetMonitorConfiguration.h"
#include "TintwiseDI/FlexTWDISetMonitorParameter.h"
#include "TintwiseDI/FlexTWDISetWhitePointValue.h"
#include "TintwiseDI/FlexTWDISupportFirmware.h"
#include "TintwiseDI/FlexTWGetMonitorPreferences.h"
#include "TintwiseDI/FlexTWSetMonitorPreferences.h"
#include "agentstatus/FlexTWAgentCheckElapsedTime.h"
#include "agentstatus/FlexTWAgentCheckICCProfile.h"
#include "agentstatus/FlexTWAgentCheckSignalMatching.h"
#include "agentstatus/FlexTWAgentCheckVideoCardGammaIsLiner.h"
#include "agentstatus/FlexTWAgentGetSelfCalibrationResult.h"
#include "agentstatus/FlexTWAgentGetSelfCalibrationResultV2.h"
#include "agentstatus/FlexTWAgentGetSelfCalibrationResultV5.h"
#include "agentstatus/FlexTWAgentGetSelfCorrectionResult.h"
#include "agentstatus/FlexTWGetAgentSelfCorrelationData.h"
#include "agentstatus/FlexTWGetAgentSelfCorrelationMatrixData.h"
#include "applytarget/FlexTWApplyTarget.h"
#include "caldata/FlexTWGetCALData.h"
#include "caldata/FlexTWGetCALDataHashValuebyRecordIndex.h"
#include "caldata/FlexTWGetCALDatabyRecordIndex.h"
#include "caldata/FlexTWGetSelfCalibrationDetailResult.h"
#include "caldata/FlexTWGetSelfCalibrationDetailResultV2.h"
#include "caldata/FlexTWGetSelfCalibrationDetailResultV5.h"
#include "caldata/FlexTWGetSignalInformation.h"
#include "caldata/FlexTWSetCALData.h"
#include "caldata/FlexTWSetCALDatabyRecordIndex.h"
#include "caljob/FlexTWCalibrationEnd.h"
#include "caljob/FlexTWCancelCalibration.h"
#include "caljob/FlexTWDoCalibration.h"
#include "caljob/FlexTWGetBackLightAndSelfCorrectionState.h"
#include "calsession/FlexTWCleanupMain.h"
#include "calsession/FlexTWFinishMain.h"
#include "calsession/FlexTWSetupMain.h"
#include "correlation/FlexTWCorrelationBegin.h"
#include "correlation/FlexTWCorrelationCancel.h"
#include "correlation/FlexTWCorrelationCleanup.h"
#include "correlation/FlexTWCorrelationEnd.h"
#include "correlation/FlexTWCorrelationResume.h"
#include "correlation/FlexTWCorrelationSaveData.h"
#include "correlation/FlexTWCorrelationSetup.h"
#include "emu3d/FlexTWEmu3DApply.h"
#include "emu3d/FlexTWEmu3DDeviceBeginCreation.h"
#include "emu3d/FlexTWEmu3DDeviceCleanupCreation.h"
#include "emu3d/FlexTWEmu3DFilmBeginCreation.h"
#include "emu3d/FlexTWEmu3DFilmCheck3DLUTFile.h"
#include "emu3d/FlexTWEmu3DFilmCleanupCreation.h"
#include "emu3d/FlexTWEmu3DProfileBeginCreation.h"
#include "emu3d/FlexTWEmu3DProfileCleanupCreation.h"
#include "gamutupdate/FlexTWGamutUpdateBeginUpdate.h"
#include "gamutupdate/FlexTWGamutUpdateCancelUpdate.h"
#include "gamutupdate/FlexTWGamutUpdateCleanup.h"
#include "gamutupdate/FlexTWGamutUpdateEndUpdate.h"
#include "gamutupdate/FlexTWGamutUpdateRollback.h"
#include "gamutupdate/FlexTWGamutUpdateSetup.h"
#include "lightbooth/FlexTWLightBoothBeginAdjustment.h"
#include "lightbooth/FlexTWLightBoothCancelAdjustment.h"
#include "lightbooth/FlexTWLightBoothCleanup.h"
#include "lightbooth/FlexTWLightBoothEndAdjustment.h"
#include "lightbooth/FlexTWLightBoothGetDeviceList.h"
#include "lightbooth/FlexTWLightBoothSetup.h"
#include "measurement/FlexTWCancelMeasurement.h"
#include "measurement/FlexTWDoMeasurement.h"
#include "measurement/FlexTWMeasurementEnd.h"
#include "monitor/FlexTWGetSelfCalibrateColorMode.h"
#include "monitor/FlexTWHeartbeat.h"
#include "monitor/FlexTWSetSelfCalibrationColorModeByCurrentInput.h"
#include "netagent/FlexTWDIExitRizAzoru.h"
#include "netagent/FlexTWDILockMonotintPro.h"
#include "netagent/FlexTWDIPauseRizAzoru.h"
#include "netagent/FlexTWDIResumeRizAzoru.h"
#include "netagent/FlexTWDIRunRizAzoru.h"
#include "netagent/FlexTWDIUnlockMonotintPro.h"
#include "netagent/FlexTWSaveNetworkSettingFiles.h"
#include "profemu/FlexTWProfEmu3DApply.h"
#include "profemu/FlexTWProfEmu3DBeginCreation.h"
#include "profemu/FlexTWProfEmu3DCancelCreation.h"
#include "profemu/FlexTWProfEmu3DCleanupCreation.h"
#include "profemu/FlexTWProfEmu3DReset.h"
#include "profile/FlexTWCreateAndApplyProfile.h"
#include "profile/FlexTWGetCMMs.h"
#include "profile/FlexTWGetICCProfileData.h"
#include "profile/FlexTWGetICCProfileDesc.h"
#include "profile/FlexTWGetICCProfiles.h"
#include "profile/FlexTWRemoveProfile.h"
#include "session/FlexTWCleanup.h"
#include "session/FlexTWDoAutoAdjustRange.h"
#include "session/FlexTWDoAutoAdjustSize.h"
#include "session/FlexTWGetMonitorCapEx.h"
#include "session/FlexTWNotifyAppStatus.h"
#include "session/FlexTWSetFilePermission.h"
#include "session/FlexTWSetup.h"
#include "session/FlexTWStopSelfCalibration.h"
#include "utility/FlexTWApplyMeasurementCorrection.h"
#include "utility/FlexTWCheckMirroring.h"
#include "utility/FlexTWCheckUniversalAccessSetting.h"
#include "utility/FlexTWChecki1ProfilerApplicationIsRunning.h"
#include "utility/FlexTWColorReset.h"
#include "utility/FlexTWColorSensorGet10DegCorrectedXYZ.h"
#include "utility/FlexTWCreateTestPattern.h"
#include "utility/FlexTWDIGetDeviceNotificationSupport.h"
#include "utility/FlexTWDIGetDisplayConstitution.h"
#include "utility/FlexTWDIGetWindowsVersion.h"
#include "utility/FlexTWGetExCorrectionTable.h"
#include "utility/FlexTWGetPbyPScreenBounds.h"
#include "utility/FlexTWGetScreenInfo.h"
#include "utility/FlexTWGetWcsCalibrationState.h"
#include "utility/FlexTWHideSystemUI.h"
#include "utility/FlexTWInitProfileForColorPatch.h"
#include "utility/FlexTWOpenFileUsingAcrobatReaderOrDefaultApplication.h"
#include "utility/FlexTWOpenFileUsingDefaultApplication.h"
#include "utility/FlexTWOpenUniversalAccessPreferencePanel.h"
#include "utility/FlexTWReleaseTestPattern.h"
#include "utility/FlexTWRestoreProfileForColorPatch.h"
#include "utility/FlexTWScreenSetLinerVideoCardGamma.h"
#include "utility/FlexTWSetLoginItem.h"
#include "utility/FlexTWTerminateExistedCore.h"
#include "utility/FlexTWTerminateTW5Agent.h"
#include "validation/FlexTWGetLimitedRange.h"
#include "validation/FlexTWValidationBeginMeasurement.h"
#include "validation/FlexTWValidationCalcRGBPatchIdealValues.h"
#include "validation/FlexTWValidationCalcRGBPatchIdealValuesWithoutAppliedProfile.h"
#include "validation/FlexTWValidationCancelMeasurement.h"
#include "validation/FlexTWValidationCleanup.h"
#include "validation/FlexTWValidationCleanupViewer.h"
#include "validation/FlexTWValidationEndMeasurement.h"
#include "validation/FlexTWValidationInitialize.h"
#include "validation/FlexTWValidationPreparePatch.h"
#include "validation/FlexTWValidationSetup.h"
#include "validation/FlexTWValidationSetupViewer.h"

// Every "FlexTW" command, in registration order. A command still served by
// DeclineProc gets its own handler by naming that class in its line.

namespace {

// One instantiation per handler class gives the differing constructors a single signature, no
// arguments in and a ProcInterface pointer out, which is what lets unrelated classes sit in one
// table column. A class used here must be default-constructible and must derive publicly and
// unambiguously from ProcInterface, or its row does not compile. For example, make<FlexTWSetup> in
// a row is just the address of a function; calling it runs new FlexTWSetup and hands the result
// back as a ProcInterface pointer. The unnamed namespace keeps these factories local, so a
// function called make elsewhere cannot clash with them.
template <class Handler>
ProcInterface* make()
{
    // Two calls give two separate objects, so state kept in a handler's own members is not shared
    // with the next handler made from the same row. The raw pointer leaves here without an owner,
    // and whoever calls the factory takes over its lifetime. Ordinary new reports exhausted memory
    // by throwing std::bad_alloc, not by returning null. There are no parentheses after Handler,
    // so a class without a constructor of its own gets no zeroing of plain members: a handler has
    // to initialise its own fields.
    return new Handler;
}

} // namespace

// Returns the one shared table by const reference, so callers can walk it or keep a pointer to a
// row without copying. Nothing changes the vector after it is built, so it never reallocates, and
// such pointers and indexes stay good until static objects are destroyed at exit. Positions count
// from 0 while the group comments count from 1: FlexTWGetICCProfileData, marked as entry 35, is
// commands()[34]. Inserting a row in the middle moves the later rows up by one and makes the
// number ranges in the later group comments stale.
const std::vector<TWProcs::Command>& TWProcs::commands()
{
    // A function-local static is filled when control first gets here, and the language makes other
    // threads wait until that is finished, so no lock is needed. In each row the string and the
    // template argument carry the same identifier, but the compiler compares neither them nor the
    // rows with each other: a misspelt or repeated name still builds. The middle value matters per
    // row too; FlexTWGetICCProfileData is the one entry marked Strings, the others are Bytes.
    // Related groups are split on purpose of order, for instance monitor settings at 102-103,
    // 125-155 and 163-165, so sorting or merging them changes the sequence.
    static const std::vector<Command> table = {
        // 1-2: analog auto-adjust
        {"FlexTWDoAutoAdjustSize", TWProcs::Bytes, make<FlexTWDoAutoAdjustSize>},
        {"FlexTWDoAutoAdjustRange", TWProcs::Bytes, make<FlexTWDoAutoAdjustRange>},
        // 3-8: session set-up and application
        {"FlexTWStopSelfCalibration", TWProcs::Bytes, make<FlexTWStopSelfCalibration>},
        {"FlexTWGetMonitorCapEx", TWProcs::Bytes, make<FlexTWGetMonitorCapEx>},
        {"FlexTWSetup", TWProcs::Bytes, make<FlexTWSetup>},
        {"FlexTWCleanup", TWProcs::Bytes, make<FlexTWCleanup>},
        {"FlexTWNotifyAppStatus", TWProcs::Bytes, make<FlexTWNotifyAppStatus>},
        {"FlexTWSetFilePermission", TWProcs::Bytes, make<FlexTWSetFilePermission>},
        // 9-18: calibration targets, ICC profiles and agent checks
        {"FlexTWAgentCheckVideoCardGammaIsLiner", TWProcs::Bytes, make<FlexTWAgentCheckVideoCardGammaIsLiner>},
        {"FlexTWAgentCheckElapsedTime", TWProcs::Bytes, make<FlexTWAgentCheckElapsedTime>},
        {"FlexTWAgentCheckICCProfile", TWProcs::Bytes, make<FlexTWAgentCheckICCProfile>},
        {"FlexTWAgentCheckSignalMatching", TWProcs::Bytes, make<FlexTWAgentCheckSignalMatching>},
        {"FlexTWAgentGetSelfCalibrationResult", TWProcs::Bytes, make<FlexTWAgentGetSelfCalibrationResult>},
        {"FlexTWAgentGetSelfCalibrationResultV2", TWProcs::Bytes, make<FlexTWAgentGetSelfCalibrationResultV2>},
        {"FlexTWAgentGetSelfCalibrationResultV5", TWProcs::Bytes, make<FlexTWAgentGetSelfCalibrationResultV5>},
        {"FlexTWAgentGetSelfCorrectionResult", TWProcs::Bytes, make<FlexTWAgentGetSelfCorrectionResult>},
        {"FlexTWGetAgentSelfCorrelationData", TWProcs::Bytes, make<FlexTWGetAgentSelfCorrelationData>},
        {"FlexTWGetAgentSelfCorrelationMatrixData", TWProcs::Bytes, make<FlexTWGetAgentSelfCorrelationMatrixData>},
        // 19-20: monitor locks, heartbeat and input port
        {"FlexTWGetSelfCalibrateColorMode", TWProcs::Bytes, make<FlexTWGetSelfCalibrateColorMode>},
        {"FlexTWSetSelfCalibrationColorModeByCurrentInput", TWProcs::Bytes,
         make<FlexTWSetSelfCalibrationColorModeByCurrentInput>},
        // 21-33: calibration targets, ICC profiles and agent checks
        {"FlexTWApplyTarget", TWProcs::Bytes, make<FlexTWApplyTarget>},
        {"FlexTWSetupMain", TWProcs::Bytes, make<FlexTWSetupMain>},
        {"FlexTWCleanupMain", TWProcs::Bytes, make<FlexTWCleanupMain>},
        {"FlexTWFinishMain", TWProcs::Bytes, make<FlexTWFinishMain>},
        {"FlexTWGetSelfCalibrationDetailResult", TWProcs::Bytes, make<FlexTWGetSelfCalibrationDetailResult>},
        {"FlexTWGetSelfCalibrationDetailResultV2", TWProcs::Bytes, make<FlexTWGetSelfCalibrationDetailResultV2>},
        {"FlexTWGetSelfCalibrationDetailResultV5", TWProcs::Bytes, make<FlexTWGetSelfCalibrationDetailResultV5>},
        {"FlexTWGetCALData", TWProcs::Bytes, make<FlexTWGetCALData>},
        {"FlexTWSetCALData", TWProcs::Bytes, make<FlexTWSetCALData>},
        {"FlexTWGetSignalInformation", TWProcs::Bytes, make<FlexTWGetSignalInformation>},
        {"FlexTWGetCALDataHashValuebyRecordIndex", TWProcs::Bytes, make<FlexTWGetCALDataHashValuebyRecordIndex>},
        {"FlexTWGetCALDatabyRecordIndex", TWProcs::Bytes, make<FlexTWGetCALDatabyRecordIndex>},
        {"FlexTWSetCALDatabyRecordIndex", TWProcs::Bytes, make<FlexTWSetCALDatabyRecordIndex>},
        // 34: monitor locks, heartbeat and input port
        {"FlexTWHeartbeat", TWProcs::Bytes, make<FlexTWHeartbeat>},
        // 35-40: calibration targets, ICC profiles and agent checks
        {"FlexTWGetICCProfileData", TWProcs::Strings, make<FlexTWGetICCProfileData>},
        {"FlexTWGetICCProfileDesc", TWProcs::Bytes, make<FlexTWGetICCProfileDesc>},
        {"FlexTWGetICCProfiles", TWProcs::Bytes, make<FlexTWGetICCProfiles>},
        {"FlexTWGetCMMs", TWProcs::Bytes, make<FlexTWGetCMMs>},
        {"FlexTWCreateAndApplyProfile", TWProcs::Bytes, make<FlexTWCreateAndApplyProfile>},
        {"FlexTWRemoveProfile", TWProcs::Bytes, make<FlexTWRemoveProfile>},
        // 41-47: validation, correlation and emulation
        {"FlexTWCorrelationSetup", TWProcs::Bytes, make<FlexTWCorrelationSetup>},
        {"FlexTWCorrelationCleanup", TWProcs::Bytes, make<FlexTWCorrelationCleanup>},
        {"FlexTWCorrelationBegin", TWProcs::Bytes, make<FlexTWCorrelationBegin>},
        {"FlexTWCorrelationEnd", TWProcs::Bytes, make<FlexTWCorrelationEnd>},
        {"FlexTWCorrelationCancel", TWProcs::Bytes, make<FlexTWCorrelationCancel>},
        {"FlexTWCorrelationSaveData", TWProcs::Bytes, make<FlexTWCorrelationSaveData>},
        {"FlexTWCorrelationResume", TWProcs::Bytes, make<FlexTWCorrelationResume>},
        // 48-51: monitor calibration, measurement and gamut update
        {"FlexTWDoCalibration", TWProcs::Bytes, make<FlexTWDoCalibration>},
        {"FlexTWCalibrationEnd", TWProcs::Bytes, make<FlexTWCalibrationEnd>},
        {"FlexTWCancelCalibration", TWProcs::Bytes, make<FlexTWCancelCalibration>},
        {"FlexTWGetBackLightAndSelfCorrectionState", TWProcs::Bytes, make<FlexTWGetBackLightAndSelfCorrectionState>},
        // 52-63: validation, correlation and emulation
        {"FlexTWValidationCalcRGBPatchIdealValues", TWProcs::Bytes, make<FlexTWValidationCalcRGBPatchIdealValues>},
        {"FlexTWValidationCalcRGBPatchIdealValuesWithoutAppliedProfile", TWProcs::Bytes,
         make<FlexTWValidationCalcRGBPatchIdealValuesWithoutAppliedProfile>},
        {"FlexTWValidationSetup", TWProcs::Bytes, make<FlexTWValidationSetup>},
        {"FlexTWValidationInitialize", TWProcs::Bytes, make<FlexTWValidationInitialize>},
        {"FlexTWValidationSetupViewer", TWProcs::Bytes, make<FlexTWValidationSetupViewer>},
        {"FlexTWValidationCleanupViewer", TWProcs::Bytes, make<FlexTWValidationCleanupViewer>},
        {"FlexTWValidationPreparePatch", TWProcs::Bytes, make<FlexTWValidationPreparePatch>},
        {"FlexTWValidationBeginMeasurement", TWProcs::Bytes, make<FlexTWValidationBeginMeasurement>},
        {"FlexTWValidationEndMeasurement", TWProcs::Bytes, make<FlexTWValidationEndMeasurement>},
        {"FlexTWValidationCancelMeasurement", TWProcs::Bytes, make<FlexTWValidationCancelMeasurement>},
        {"FlexTWValidationCleanup", TWProcs::Bytes, make<FlexTWValidationCleanup>},
        {"FlexTWGetLimitedRange", TWProcs::Bytes, make<FlexTWGetLimitedRange>},
        // 64-72: monitor calibration, measurement and gamut update
        {"FlexTWDoMeasurement", TWProcs::Bytes, make<FlexTWDoMeasurement>},
        {"FlexTWMeasurementEnd", TWProcs::Bytes, make<FlexTWMeasurementEnd>},
        {"FlexTWCancelMeasurement", TWProcs::Bytes, make<FlexTWCancelMeasurement>},
        {"FlexTWGamutUpdateSetup", TWProcs::Bytes, make<FlexTWGamutUpdateSetup>},
        {"FlexTWGamutUpdateBeginUpdate", TWProcs::Bytes, make<FlexTWGamutUpdateBeginUpdate>},
        {"FlexTWGamutUpdateEndUpdate", TWProcs::Bytes, make<FlexTWGamutUpdateEndUpdate>},
        {"FlexTWGamutUpdateCancelUpdate", TWProcs::Bytes, make<FlexTWGamutUpdateCancelUpdate>},
        {"FlexTWGamutUpdateCleanup", TWProcs::Bytes, make<FlexTWGamutUpdateCleanup>},
        {"FlexTWGamutUpdateRollback", TWProcs::Bytes, make<FlexTWGamutUpdateRollback>},
        // 73-101: validation, correlation and emulation
        {"FlexTWProfEmu3DBeginCreation", TWProcs::Bytes, make<FlexTWProfEmu3DBeginCreation>},
        {"FlexTWProfEmu3DCancelCreation", TWProcs::Bytes, make<FlexTWProfEmu3DCancelCreation>},
        {"FlexTWProfEmu3DCleanupCreation", TWProcs::Bytes, make<FlexTWProfEmu3DCleanupCreation>},
        {"FlexTWProfEmu3DApply", TWProcs::Bytes, make<FlexTWProfEmu3DApply>},
        {"FlexTWProfEmu3DReset", TWProcs::Bytes, make<FlexTWProfEmu3DReset>},
        {"FlexTWLightBoothGetDeviceList", TWProcs::Bytes, make<FlexTWLightBoothGetDeviceList>},
        {"FlexTWLightBoothSetup", TWProcs::Bytes, make<FlexTWLightBoothSetup>},
        {"FlexTWLightBoothBeginAdjustment", TWProcs::Bytes, make<FlexTWLightBoothBeginAdjustment>},
        {"FlexTWLightBoothEndAdjustment", TWProcs::Bytes, make<FlexTWLightBoothEndAdjustment>},
        {"FlexTWLightBoothCancelAdjustment", TWProcs::Bytes, make<FlexTWLightBoothCancelAdjustment>},
        {"FlexTWLightBoothCleanup", TWProcs::Bytes, make<FlexTWLightBoothCleanup>},
        {"FlexTWMediaEmulationMeasureSetup", TWProcs::Bytes, make<FlexTWMediaEmulationMeasureSetup>},
        {"FlexTWMediaEmulationMeasureCleanup", TWProcs::Bytes, make<FlexTWMediaEmulationMeasureCleanup>},
        {"FlexTWMediaEmulationMeasureProgress", TWProcs::Bytes, make<FlexTWMediaEmulationMeasureProgress>},
        {"FlexTWMediaEmulationMeasureComplete", TWProcs::Bytes, make<FlexTWMediaEmulationMeasureComplete>},
        {"FlexTWMediaEmulationMeasureCancelMeasurement", TWProcs::Bytes,
         make<FlexTWMediaEmulationMeasureCancelMeasurement>},
        {"FlexTWMediaEmulationBeginMeasurement", TWProcs::Bytes, make<FlexTWMediaEmulationBeginMeasurement>},
        {"FlexTWMediaEmulationEndMeasurement", TWProcs::Bytes, make<FlexTWMediaEmulationEndMeasurement>},
        {"FlexTWMediaEmulationGetColorPatches", TWProcs::Bytes, make<FlexTWMediaEmulationGetColorPatches>},
        {"FlexTWMediaEmulationCreateProfile", TWProcs::Bytes, make<FlexTWMediaEmulationCreateProfile>},
        {"FlexTWMediaEmulationEstimate3DLUT", TWProcs::Bytes, make<FlexTWMediaEmulationEstimate3DLUT>},
        {"FlexTWEmu3DProfileBeginCreation", TWProcs::Bytes, make<FlexTWEmu3DProfileBeginCreation>},
        {"FlexTWEmu3DProfileCleanupCreation", TWProcs::Bytes, make<FlexTWEmu3DProfileCleanupCreation>},
        {"FlexTWEmu3DDeviceBeginCreation", TWProcs::Bytes, make<FlexTWEmu3DDeviceBeginCreation>},
        {"FlexTWEmu3DDeviceCleanupCreation", TWProcs::Bytes, make<FlexTWEmu3DDeviceCleanupCreation>},
        {"FlexTWEmu3DFilmCheck3DLUTFile", TWProcs::Bytes, make<FlexTWEmu3DFilmCheck3DLUTFile>},
        {"FlexTWEmu3DFilmBeginCreation", TWProcs::Bytes, make<FlexTWEmu3DFilmBeginCreation>},
        {"FlexTWEmu3DFilmCleanupCreation", TWProcs::Bytes, make<FlexTWEmu3DFilmCleanupCreation>},
        {"FlexTWEmu3DApply", TWProcs::Bytes, make<FlexTWEmu3DApply>},
        // 102-103: monitor settings
        {"FlexTWGetMonitorPreferences", TWProcs::Bytes, make<FlexTWGetMonitorPreferences>},
        {"FlexTWSetMonitorPreferences", TWProcs::Bytes, make<FlexTWSetMonitorPreferences>},
        // 104-124: utilities
        {"FlexTWGetScreenInfo", TWProcs::Bytes, make<FlexTWGetScreenInfo>},
        {"FlexTWScreenSetLinerVideoCardGamma", TWProcs::Bytes, make<FlexTWScreenSetLinerVideoCardGamma>},
        {"FlexTWColorSensorGet10DegCorrectedXYZ", TWProcs::Bytes, make<FlexTWColorSensorGet10DegCorrectedXYZ>},
        {"FlexTWApplyMeasurementCorrection", TWProcs::Bytes, make<FlexTWApplyMeasurementCorrection>},
        {"FlexTWCheckUniversalAccessSetting", TWProcs::Bytes, make<FlexTWCheckUniversalAccessSetting>},
        {"FlexTWOpenUniversalAccessPreferencePanel", TWProcs::Bytes, make<FlexTWOpenUniversalAccessPreferencePanel>},
        {"FlexTWCheckMirroring", TWProcs::Bytes, make<FlexTWCheckMirroring>},
        {"FlexTWGetWcsCalibrationState", TWProcs::Bytes, make<FlexTWGetWcsCalibrationState>},
        {"FlexTWTerminateTW5Agent", TWProcs::Bytes, make<FlexTWTerminateTW5Agent>},
        {"FlexTWOpenFileUsingDefaultApplication", TWProcs::Bytes, make<FlexTWOpenFileUsingDefaultApplication>},
        {"FlexTWOpenFileUsingAcrobatReaderOrDefaultApplication", TWProcs::Bytes,
         make<FlexTWOpenFileUsingAcrobatReaderOrDefaultApplication>},
        {"FlexTWInitProfileForColorPatch", TWProcs::Bytes, make<FlexTWInitProfileForColorPatch>},
        {"FlexTWRestoreProfileForColorPatch", TWProcs::Bytes, make<FlexTWRestoreProfileForColorPatch>},
        {"FlexTWChecki1ProfilerApplicationIsRunning", TWProcs::Bytes, make<FlexTWChecki1ProfilerApplicationIsRunning>},
        {"FlexTWSetLoginItem", TWProcs::Bytes, make<FlexTWSetLoginItem>},
        {"FlexTWCreateTestPattern", TWProcs::Bytes, make<FlexTWCreateTestPattern>},
        {"FlexTWReleaseTestPattern", TWProcs::Bytes, make<FlexTWReleaseTestPattern>},
        {"FlexTWGetExCorrectionTable", TWProcs::Bytes, make<FlexTWGetExCorrectionTable>},
        {"FlexTWGetPbyPScreenBounds", TWProcs::Bytes, make<FlexTWGetPbyPScreenBounds>},
        {"FlexTWTerminateExistedCore", TWProcs::Bytes, make<FlexTWTerminateExistedCore>},
        {"FlexTWColorReset", TWProcs::Bytes, make<FlexTWColorReset>},
        // 125-155: monitor settings
        {"FlexTWDIOpenMainWindow", TWProcs::Bytes, make<FlexTWDIOpenMainWindow>},
        {"FlexTWDICloseMainWindow", TWProcs::Bytes, make<FlexTWDICloseMainWindow>},
        {"FlexTWDIResetStandardModeResult", TWProcs::Bytes, make<FlexTWDIResetStandardModeResult>},
        {"FlexTWDIGetMonitorParameter", TWProcs::Bytes, make<FlexTWDIGetMonitorParameter>},
        {"FlexTWDISetMonitorParameter", TWProcs::Bytes, make<FlexTWDISetMonitorParameter>},
        {"FlexTWDIGetCalModeForCurrentSignal", TWProcs::Bytes, make<FlexTWDIGetCalModeForCurrentSignal>},
        {"FlexTWDIGetColorModeIndex", TWProcs::Bytes, make<FlexTWDIGetColorModeIndex>},
        {"FlexTWDISetColorModeIndex", TWProcs::Bytes, make<FlexTWDISetColorModeIndex>},
        {"FlexTWDISetColorModeName", TWProcs::Bytes, make<FlexTWDISetColorModeName>},
        {"FlexTWDISetColorModeType", TWProcs::Bytes, make<FlexTWDISetColorModeType>},
        {"FlexTWDISetMonitorConfiguration", TWProcs::Bytes, make<FlexTWDISetMonitorConfiguration>},
        {"FlexTWDISetBrightnessValue", TWProcs::Bytes, make<FlexTWDISetBrightnessValue>},
        {"FlexTWDISetWhitePointValue", TWProcs::Bytes, make<FlexTWDISetWhitePointValue>},
        {"FlexTWDISetGammaValue", TWProcs::Bytes, make<FlexTWDISetGammaValue>},
        {"FlexTWDISetHLGSystemGammaValue", TWProcs::Bytes, make<FlexTWDISetHLGSystemGammaValue>},
        {"FlexTWDISetHLGSystemGammaClippingValue", TWProcs::Bytes, make<FlexTWDISetHLGSystemGammaClippingValue>},
        {"FlexTWDISetGamutValue", TWProcs::Bytes, make<FlexTWDISetGamutValue>},
        {"FlexTWDISetGamutClipping", TWProcs::Bytes, make<FlexTWDISetGamutClipping>},
        {"FlexTWDIGetStatusOfNetworkSetting", TWProcs::Bytes, make<FlexTWDIGetStatusOfNetworkSetting>},
        {"FlexTWDISupportFirmware", TWProcs::Bytes, make<FlexTWDISupportFirmware>},
        {"FlexTWDIApplyEmulationData", TWProcs::Bytes, make<FlexTWDIApplyEmulationData>},
        {"FlexTWDISaveEmulationData", TWProcs::Bytes, make<FlexTWDISaveEmulationData>},
        {"FlexTWDIResetEmulationData", TWProcs::Bytes, make<FlexTWDIResetEmulationData>},
        {"FlexTWDIGetEmulationIndex", TWProcs::Bytes, make<FlexTWDIGetEmulationIndex>},
        {"FlexTWDISetEmulationIndex", TWProcs::Bytes, make<FlexTWDISetEmulationIndex>},
        {"FlexTWDIGetCorrelationInfo", TWProcs::Bytes, make<FlexTWDIGetCorrelationInfo>},
        {"FlexTWDIGetRangeExtensionEnable", TWProcs::Bytes, make<FlexTWDIGetRangeExtensionEnable>},
        {"FlexTWDIGetKeyLockState", TWProcs::Bytes, make<FlexTWDIGetKeyLockState>},
        {"FlexTWDIGetSystemChromaticity", TWProcs::Bytes, make<FlexTWDIGetSystemChromaticity>},
        {"FlexTWDIInitializeWizard", TWProcs::Bytes, make<FlexTWDIInitializeWizard>},
        {"FlexTWDICompleteWizard", TWProcs::Bytes, make<FlexTWDICompleteWizard>},
        // 156-162: network agent bridge
        {"FlexTWDIRunRizAzoru", TWProcs::Bytes, make<FlexTWDIRunRizAzoru>},
        {"FlexTWDIPauseRizAzoru", TWProcs::Bytes, make<FlexTWDIPauseRizAzoru>},
        {"FlexTWDIResumeRizAzoru", TWProcs::Bytes, make<FlexTWDIResumeRizAzoru>},
        {"FlexTWDIExitRizAzoru", TWProcs::Bytes, make<FlexTWDIExitRizAzoru>},
        {"FlexTWSaveNetworkSettingFiles", TWProcs::Bytes, make<FlexTWSaveNetworkSettingFiles>},
        {"FlexTWDILockMonotintPro", TWProcs::Bytes, make<FlexTWDILockMonotintPro>},
        {"FlexTWDIUnlockMonotintPro", TWProcs::Bytes, make<FlexTWDIUnlockMonotintPro>},
        // 163-165: monitor settings
        {"FlexTWDIGetWhitePointIndexList", TWProcs::Bytes, make<FlexTWDIGetWhitePointIndexList>},
        {"FlexTWDIGetGammaIndexList", TWProcs::Bytes, make<FlexTWDIGetGammaIndexList>},
        {"FlexTWDIGetGamutIndexList", TWProcs::Bytes, make<FlexTWDIGetGamutIndexList>},
        // 166-169: utilities
        {"FlexTWHideSystemUI", TWProcs::Bytes, make<FlexTWHideSystemUI>},
        {"FlexTWDIGetDeviceNotificationSupport", TWProcs::Bytes, make<FlexTWDIGetDeviceNotificationSupport>},
        {"FlexTWDIGetWindowsVersion", TWProcs::Bytes, make<FlexTWDIGetWindowsVersion>},
        {"FlexTWDIGetDisplayConstitution", TWProcs::Bytes, make<FlexTWDIGetDisplayConstitution>},
    };
    // Hands out the static object itself, so later calls cost no more than the check that it is
    // already built. Changing the return type to a value would copy the vector and its rows on
    // each call, and pointers taken into such a temporary would dangle.
    return table;
}
