// Macros that open and close a function's braces, or write its head: the
// functions made with them are measured where the macros are used.
#pragma once

#define BEGIN_STEP(name) void name() {
#define END_STEP }
#define MAIN_HEAD int main(int argc, char** argv)
// Neither a block nor a head.
#define APP_API __attribute__((visibility("default")))
#define APP_COUNT (10)
