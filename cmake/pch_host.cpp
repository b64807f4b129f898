// The object each precompiled header of the build is made with.
