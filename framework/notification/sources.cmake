# Event fan-out to subscribed connections and the subscription commands.
target_sources(ovstd PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DeviceNotificationManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexRegisterDeviceNotification.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexRegisterSystemNotification.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexUnregisterDeviceNotification.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexUnregisterSystemNotification.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NotificationManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NotificationProcs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemNotificationManager.cpp
)
