/*
 * Gives every caller the one PlotClientHooks, made on first call.
 */
#include "plot_seam.h"

PlotClientHooks& PlotClient() {
    static PlotClientHooks hooks;
    return hooks;
}
