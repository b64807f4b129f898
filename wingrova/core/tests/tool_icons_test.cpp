// The tool bar's pictures: every command of wingrova's tool bar that has a
// picture of its own gets it, and no two of them share one.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <vector>

#include "akdoc.h"
#include "app.h"
#include "text_view.h"
#include "tool_icons.h"

namespace {

// Renders the command's icon at 24 x 24 and turns it into an image, so two pictures compare pixel
// for pixel.
QImage Picture(int command) { return ToolIcon(command).pixmap(24, 24).toImage(); }

TEST(ToolIcons, EachCommandHasAPictureOfItsOwn) {
    const int commands[] = {appkit::CmFileSaveAs,
                            CmToolPlot,
                            CmExport,
                            CmToolPrint,
                            CmFont,
                            CmEditSpecies,
                            CmEditStand,
                            CmEditViewParams,
                            CmStandDescription,
                            CmYieldTable,
                            CmStandStockVptTable,
                            CmLumberTable,
                            CmLogTable,
                            CmEconomicsTable,
                            CmJobsTable,
                            CmMortalityTable,
                            CmSnagsTable,
                            CmDebrisTable,
                            CmCustomTable,
                            CmMorvTable,
                            CmTimberSupplyTable,
                            CmHarvestSummaryTable,
                            CmSilvicultureTable,
                            CmStartBatch};
    // The New command's plain page is the reference: a command whose picture matches it counts as
    // having no picture of its own.
    const QImage plainPage = Picture(appkit::CmFileNew);
    ASSERT_FALSE(plainPage.isNull());
    std::vector<QImage> seen;
    for (int command : commands) {
        const QImage picture = Picture(command);
        EXPECT_NE(picture, plainPage) << "command " << command << " has no picture of its own";
        // Each picture is compared with all earlier ones. seen grows in the same order as
        // commands, so seen[i] belongs to commands[i] and the message names the clashing command.
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_NE(picture, seen[i]) << "command " << command << " has the picture of command " << commands[i];
        seen.push_back(picture);
    }
}

}  // namespace
