# The agent front end's status checks (the signal rules come from the agent library).
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AgentStatusHelpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AgentCorrelationSteps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWAgentCheckVideoCardGammaIsLiner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWAgentCheckElapsedTime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWAgentCheckICCProfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWAgentCheckSignalMatching.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWAgentGetSelfCalibrationResult.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWAgentGetSelfCalibrationResultV2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWAgentGetSelfCalibrationResultV5.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWAgentGetSelfCorrectionResult.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGetAgentSelfCorrelationData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGetAgentSelfCorrelationMatrixData.cpp
)
# Monitors, the built-in sensor and its correlation store.
target_link_libraries(tw_procs_core PUBLIC dxc meterhub meterfix sensorio)
