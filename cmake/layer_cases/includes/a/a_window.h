#pragma once
// Declares a window class only: nothing a compiler of a core would refuse.
class AWindow;
