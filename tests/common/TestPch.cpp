// Only the owner of the precompiled header the test programs share (tests/CMakeLists.txt).
