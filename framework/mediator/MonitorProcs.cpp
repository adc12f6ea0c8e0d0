// The framework's monitor commands are registered in monitorprocs/MonitorProcs.cpp.
