// The target that makes a shared precompiled header compiles this file alone
// (cmake/VekTargets.cmake).
