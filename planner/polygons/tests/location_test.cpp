// The project location: the form's steps, the town list, the map's keys and
// clicks (on the map pictures the build makes), and the windows.
#include "bkf_locationwindows.h"  // the planner's headers before Qt's
#include "../../main/tests/fake_ui.h"
#include "bkf_bounds.h"
#include "bkf_format.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "aktesting.h"

using namespace bkf;
using appkit::testing::ScriptedUi;

namespace {

struct Loaded {
    bkftest::Planner pl;
    Loaded() { pl.start(); }
    Workspace& ws() { return pl.ws; }
};

std::array<long, 16> keysOf(const QImage& index) {
    std::array<long, 16> keys{};
    for (int i = 0; i < 16; ++i) keys[static_cast<std::size_t>(i)] = static_cast<long>(index.pixel(i, 0) & 0xFFFFFF);
    return keys;
}

}  // namespace

TEST(Location, ZoneStepsLoadAndDone) {
    Loaded l;
    Workspace& ws = l.ws();
    LocationFields f = loadLocationForm(ws);
    EXPECT_EQ(f.zones, (std::vector<std::string>{"", "A", "B", "C", "D", "E", "F"}));
    EXPECT_EQ(f.zonePos, 0);  // no location yet (FIZIndex -1)
    zoneStep(ws, f, 4);       // D: interior
    EXPECT_EQ(ws.CurProject.FIZ.raw(), "D");
    EXPECT_EQ(ws.CurProject.Interior, 1);
    EXPECT_EQ(f.util, "12.5");
    EXPECT_EQ(f.psyu, "KETL");
    EXPECT_EQ(f.sc, "I1");
    f.name = "  Sam Woods ";
    f.date = "June 3, 2008";
    f.locDesc = "Back forty";
    f.advanced = true;
    locationDone(ws, f);
    EXPECT_EQ(ws.CurProject.FIZIndex, 3);
    EXPECT_EQ(ws.CurProject.UserName.trimmed(), "Sam Woods");
    EXPECT_EQ(formatLongDate(ws.CurProject.ProjectDate), "June 3, 2008");
    EXPECT_FLOAT_EQ(ws.CurProject.Utilization, 12.5f);
    EXPECT_EQ(ws.CurProject.Advanced, 1);
    // A date that does not read as one refuses Done: nothing is stored,
    // the other fields included, and the field says why.
    const ProjectInfoRec before = ws.CurProject;
    f.name = "Lee";
    // Text after a date, and a figure too large for any date, are no date.
    for (const char* bad : {"soon", "abc", "February 30, 2008", "", "  ", "2009-01-31x", "2009-01-31 12:00",
                            "June 3, 2008 and 4", "June 3, 2008,", "2009-01-4294967327", "June 4294967299, 2008",
                            "99999999999999999999-01-31", "2009 -01-31"}) {
        f.date = bad;
        EXPECT_EQ(locationDateProblem(f), "The date must read as a date, such as May 5, 2007 or 2007-05-05") << bad;
        EXPECT_FALSE(locationDone(ws, f)) << bad;
        EXPECT_EQ(ws.CurProject.ProjectDate, before.ProjectDate) << bad;
        EXPECT_EQ(ws.CurProject.UserName.raw(), before.UserName.raw()) << bad;
    }
    f.date = "2009-01-31";
    EXPECT_EQ(locationDateProblem(f), "");
    EXPECT_TRUE(locationDone(ws, f));
    EXPECT_EQ(ws.CurProject.UserName.trimmed(), "Lee");
    EXPECT_EQ(formatLongDate(ws.CurProject.ProjectDate), "January 31, 2009");
    // Reopening re-applies the zone's class at once but shows the stored texts.
    ws.CurProject.Utilization = 9.0f;
    LocationFields again = loadLocationForm(ws);
    EXPECT_EQ(again.zonePos, 4);
    EXPECT_EQ(again.util, "9.0");
    EXPECT_EQ(ws.CurProject.Interior, 1);
    // A stored utilization of more decimals than the read-only box shows
    // ("12.6" for 12.55) is kept by Done, not the rounded text.
    ws.CurProject.Utilization = 12.55f;
    LocationFields kept = loadLocationForm(ws);
    EXPECT_EQ(kept.util, "12.6");
    EXPECT_TRUE(locationDone(ws, kept));
    EXPECT_EQ(ws.CurProject.Utilization, 12.55f);
    // A new project's date holds the time it was made (14:24 here): Done
    // with the date left as shown keeps it; a typed date is stored as typed.
    ws.CurProject.ProjectDate = oleFromCivil({2009, 1, 31, 14, 24, 0});
    LocationFields dated = loadLocationForm(ws);
    EXPECT_EQ(dated.date, "January 31, 2009");
    EXPECT_TRUE(locationDone(ws, dated));
    EXPECT_EQ(ws.CurProject.ProjectDate, oleFromCivil({2009, 1, 31, 14, 24, 0}));
    dated.date = "2009-01-31";
    EXPECT_TRUE(locationDone(ws, dated));
    EXPECT_EQ(ws.CurProject.ProjectDate, oleFromCivil({2009, 1, 31, 0, 0, 0}));
}

// The zone's texts reach the project as fiz.dat's own bytes, a byte the
// boxes show as "?" included, never as the shown text converted back; a
// refused name or place leaves every field of the project as it was, the
// other text and the zone included.
TEST(Location, TheZoneIsHandedOnAsItsBytesAndARefusedTextStoresNothing) {
    Loaded l;
    Workspace& ws = l.ws();
    FIZRec& zone = ws.ref.FIZTable.at(4);
    zone.PSYU.assign("K\x81TL");
    zone.NCSpec.assign(
        "\x8C"
        "1");
    LocationFields f = loadLocationForm(ws);
    zoneStep(ws, f, 4);
    EXPECT_EQ(f.psyu, "K?TL");
    EXPECT_EQ(f.sc,
              "\xC5\x92"
              "1");
    f.date = "2009-01-31";
    ASSERT_TRUE(locationDone(ws, f));
    EXPECT_EQ(ws.CurProject.PSYU.raw(), "K\x81TL");
    EXPECT_EQ(ws.CurProject.NCSpec.raw(),
              "\x8C"
              "1");
    EXPECT_EQ(ws.CurProject.FIZ.raw(), "D");

    const ProjectInfoRec before = ws.CurProject;
    const std::string tooLong = std::string(64, 'a') + "\xC3\xA9";
    const struct {
        std::string name, place, reason;
    } refused[] = {
        {tooLong, "Elsewhere", "The text is 65 characters long: this box holds at most 64."},
        {"Lee", tooLong, "The text is 65 characters long: this box holds at most 64."},
        {"Lee",
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "The character \"\xC5\x81\" cannot be stored"},
    };
    for (const auto& r : refused) {
        LocationFields g = loadLocationForm(ws);
        zoneStep(ws, g, 2);
        ws.CurProject = before;  // the zone step's own writes aside
        g.name = r.name;
        g.locDesc = r.place;
        const std::string why = locationTextProblem(ws.CurProject.UserName, g.name) +
                                locationTextProblem(ws.CurProject.LocationDesc, g.locDesc);
        EXPECT_EQ(why.rfind(r.reason, 0), 0u) << why;
        EXPECT_FALSE(locationDone(ws, g)) << r.name << " / " << r.place;
        EXPECT_EQ(ws.CurProject.LocationDesc.raw(), before.LocationDesc.raw());
        EXPECT_EQ(ws.CurProject.UserName.raw(), before.UserName.raw());
        EXPECT_EQ(ws.CurProject.FIZIndex, before.FIZIndex);
        EXPECT_EQ(ws.CurProject.PSYU.raw(), before.PSYU.raw());
    }
}

TEST(Location, TownsFromTheList) {
    Loaded l;
    Workspace& ws = l.ws();
    LocationFields f = loadLocationForm(ws);
    // Fenwick Crossing (150, 260, zone C, district 4 converted to 9).
    int fenwick = 0, noPos = 0;
    for (int i = 1; i <= ws.ref.PlaceCount(); ++i) {
        const std::string n = ws.ref.PlaceTable[static_cast<std::size_t>(i)].Name.trimmed();
        if (n == "Fenwick Crossing") fenwick = i;
        if (n == "(no position)") noPos = i;
    }
    ASSERT_GT(fenwick, 0);
    const auto cut = chooseTown(ws, f, fenwick, 872.0f, 844.0f);
    ASSERT_TRUE(cut);
    EXPECT_EQ(*cut, std::make_pair(240, 460));  // 150 x 2 - 60, 260 x 2 - 60
    EXPECT_EQ(ws.CurProject.FIZIndex, 2);
    EXPECT_EQ(f.zonePos, 3);  // the fourth item: the blank one counts
    EXPECT_EQ(ws.CurProject.Region, 0);
    EXPECT_EQ(ws.CurProject.District, 9);  // through distconvert.dat
    EXPECT_EQ(ws.CurLocation.Name.trimmed(), "Juniper Sound");
    EXPECT_EQ(f.desc, "Westshore Forest Region\r\nJuniper Sound Forest District\r\nFIZ: C");
    EXPECT_EQ(f.locDesc, "Fenwick Crossing");
    EXPECT_EQ(ws.BlankPolyRec.InitialDensity, ws.CurLocation.InitialDensity);  // location defaults applied
    // A town without a position gives no cut-out (its point lies off the map).
    EXPECT_FALSE(chooseTown(ws, f, noPos, 872.0f, 844.0f));
    EXPECT_FALSE(chooseTown(ws, f, ws.ref.PlaceCount() + 1, 872.0f, 844.0f));
}

TEST(Location, MapKeysAndClicks) {
    std::array<long, 16> keys{};
    for (int i = 0; i < 16; ++i) keys[static_cast<std::size_t>(i)] = 100 + i;
    EXPECT_EQ(keyIndex(keys, 100), -1);  // pixel 0: none
    EXPECT_EQ(keyIndex(keys, 103), 2);
    EXPECT_FALSE(keyIndex(keys, 5));
    MapIndices at;
    at.update(keys, 103, 105, 102);
    EXPECT_EQ(at.zone, 2);
    EXPECT_EQ(at.district, 4);
    EXPECT_EQ(at.region, 1);
    at.update(keys, 7, 7, 7);  // no key: all kept
    EXPECT_EQ(at.zone, 2);
    at.update(keys, 100, 106, 101);  // zone none: district and region not read
    EXPECT_EQ(at.zone, -1);
    EXPECT_EQ(at.district, 4);
    EXPECT_FALSE(at.complete());

    EXPECT_EQ(keepInside(10, 500, 436, 422), std::make_pair(30, 392));
    EXPECT_EQ(keepInside(200, 200, 436, 422), std::make_pair(200, 200));

    // A click near the edge of a half-size map: the stored point is the
    // pointer's, the cut-out the clamped one's.
    Loaded l;
    LocationFields f = loadLocationForm(l.ws());
    MapIndices ok;
    ok.zone = 1;
    ok.district = 3;
    ok.region = 0;
    const MapClick c = clickMap(l.ws(), f, ok, 10, 100, 436, 422, 872);
    EXPECT_TRUE(c.located);
    EXPECT_EQ(l.ws().CurProject.MapX, -40);
    EXPECT_EQ(l.ws().CurProject.MapY, 140);
    EXPECT_EQ(c.cutX, 0);
    EXPECT_EQ(c.cutY, 140);
    EXPECT_EQ(l.ws().CurProject.FIZIndex, 1);
    EXPECT_EQ(l.ws().CurLocation.Name.trimmed(), "Dunmere");
    EXPECT_EQ(f.locDesc, "Dunmere");
    // Region or district unknown: only the zone changes.
    MapIndices half = ok;
    half.zone = 4;
    half.district = -1;
    const MapClick d = clickMap(l.ws(), f, half, 200, 200, 436, 422, 872);
    EXPECT_FALSE(d.located);
    EXPECT_EQ(l.ws().CurProject.FIZ.raw(), "E");
    EXPECT_EQ(l.ws().CurProject.FIZIndex, 1);
}

TEST(Location, TheMapPicturesAgreeWithTheTowns) {
    Loaded l;
    Workspace& ws = l.ws();
    const std::string dir = bkftest::programFolder();
    const QImage index(QString::fromStdString(dir + "index.gif"));
    const QImage fiz(QString::fromStdString(dir + "fiz.gif")), byDistrict(QString::fromStdString(dir + "region.gif")),
        byRegion(QString::fromStdString(dir + "district.gif")), map(QString::fromStdString(dir + "map.gif"));
    ASSERT_EQ(index.size(), QSize(16, 1));
    ASSERT_EQ(map.size(), QSize(872, 844));
    ASSERT_EQ(fiz.size(), map.size());
    ASSERT_EQ(byDistrict.size(), map.size());
    ASSERT_EQ(byRegion.size(), map.size());
    const auto keys = keysOf(index);
    for (int i = 1; i <= ws.ref.PlaceCount(); ++i) {
        const PlaceRec& t = ws.ref.PlaceTable[static_cast<std::size_t>(i)];
        if (t.MapX <= 0) continue;
        const int x = t.MapX * 2, y = t.MapY * 2;  // the form doubles the reference positions
        MapIndices at;
        at.update(keys, fiz.pixel(x, y) & 0xFFFFFF, byDistrict.pixel(x, y) & 0xFFFFFF, byRegion.pixel(x, y) & 0xFFFFFF);
        EXPECT_EQ(at.zone, t.FIZ.raw()[0] - 'A') << t.Name.trimmed();
        // Towns whose district numbers are current lie in their district.
        ProjectInfoRec p;
        p.Region = t.Region;
        p.District = t.District;
        ConvertOldDistrictIDs(p, ws.ref);
        if (p.Region == t.Region && p.District == t.District && t.District < kDistricts) {
            EXPECT_EQ(at.region, t.Region) << t.Name.trimmed();
            EXPECT_EQ(at.district, t.District) << t.Name.trimmed();
        }
    }
    // The sea is "none" in every overlay.
    MapIndices sea;
    sea.update(keys, fiz.pixel(2, 400) & 0xFFFFFF, 0, 0);
    EXPECT_EQ(sea.zone, -1);
}

TEST(LocationWindows, ChoosingATownAndThenTheMap) {
    ScriptedUi ui;
    Workspace ws;
    MemorySettings settings;
    bkftest::TempDir home;
    const std::string program = bkftest::programFolder();
    BkfMainWindow main(ws, settings,
                       {program, program + "bkf", home.file("docs/"), home.file("work/"), "", home.file("data/")});
    installLocationForms(main);
    main.startUp({"x"});
    ui.messages.clear();
    // Project Info: a town from the list, then the name; Done.
    ui.answerModal([&](QDialog& d) {
        auto* form = qobject_cast<LocationForm*>(&d);
        EXPECT_NE(form, nullptr);
        if (!form) return 0;
        ui.answerModal([](QDialog& l) {
            auto* list = qobject_cast<TownListForm*>(&l);
            EXPECT_NE(list, nullptr);
            if (!list) return 0;
            list->towns()->setCurrentIndex(0);  // Ashcombe
            list->done();
            return list->result();
        });
        form->pickFromList();
        EXPECT_EQ(form->findChild<QLineEdit*>("txtLocDesc")->text(), "Ashcombe");
        EXPECT_EQ(form->findChild<QComboBox*>("cmbFIZ")->currentIndex(), 1);
        form->findChild<QLineEdit*>("txtName")->setText("Pat Forester");
        form->done();
        return form->result();
    });
    main.findChild<QPushButton*>("cmdLocation")->click();
    EXPECT_EQ(ui.modals, (std::vector<std::string>{"frmLocation", "frmList"}));
    EXPECT_EQ(ws.CurProject.FIZIndex, 0);
    EXPECT_EQ(ws.CurProject.MapX, 58);
    EXPECT_EQ(ws.CurProject.UserName.trimmed(), "Pat Forester");
    EXPECT_TRUE(main.polygonButton(0)->isEnabled());  // a location: land can be added
    EXPECT_TRUE(main.banner(0)->text().startsWith("User Name: Pat Forester"));
    EXPECT_EQ(main.smallMap()->point(60, 60), main.largeMap()->point(118, 402));

    // The map: the pointer over Stillwater (520, 250 of the large map, shown
    // at full size), then a click there.
    ui.answerModal([&](QDialog& d) {
        auto* form = qobject_cast<LocationForm*>(&d);
        if (!form) return 0;
        ui.answerModal([&](QDialog& m) {
            auto* map = qobject_cast<MapForm*>(&m);
            EXPECT_NE(map, nullptr);
            if (!map) return 0;
            EXPECT_EQ(map->windowTitle(), "Choose Location from Map");
            map->resize(872, 844);
            EXPECT_EQ(map->map()->size(), QSize(872, 844));
            map->pointerMove(520, 250);
            EXPECT_EQ(map->topText(), "FIZ: D");
            EXPECT_EQ(map->bottomText(), "Stillwater");
            map->pointerDown(520, 250);
            return map->result();
        });
        form->pickFromMap();
        form->done();
        return form->result();
    });
    main.findChild<QPushButton*>("cmdLocation")->click();
    EXPECT_EQ(ws.CurProject.Region, 1);
    EXPECT_EQ(ws.CurProject.District, 6);
    EXPECT_EQ(ws.CurProject.FIZIndex, 3);
    EXPECT_EQ(ws.CurProject.Interior, 1);
    EXPECT_EQ(ws.CurProject.MapX, 460);
    EXPECT_EQ(ws.CurProject.LocationDesc.trimmed(), "Stillwater");
    EXPECT_EQ(main.smallMap()->point(60, 60), main.largeMap()->point(520, 250));

    // With a polygon the location is locked (stored as the polygon form
    // stores one, with its grid column).
    ws.CurPolyIndex = static_cast<int16_t>(ws.PolyCount + 1);
    ASSERT_TRUE(main.model().StorePolygon());
    ui.answerModal([&](QDialog& d) {
        auto* form = qobject_cast<LocationForm*>(&d);
        if (!form) return 0;
        form->pickFromList();
        ui.answerModal([](QDialog& m) {
            EXPECT_EQ(m.windowTitle(), kLocationLocked);
            return 0;
        });
        form->pickFromMap();
        return 0;
    });
    main.findChild<QPushButton*>("cmdLocation")->click();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, kLocationLocked);
    EXPECT_EQ(ui.modals.back(), "frmMAP");
}

// A date that does not read as one: Done marks the field with the reason,
// says so once, stores nothing and leaves the form open.
TEST(LocationWindows, ADateThatIsNoDateIsRefused) {
    ScriptedUi ui;
    Workspace ws;
    MemorySettings settings;
    bkftest::TempDir home;
    const std::string program = bkftest::programFolder();
    BkfMainWindow main(ws, settings,
                       {program, program + "bkf", home.file("docs/"), home.file("work/"), "", home.file("data/")});
    installLocationForms(main);
    main.startUp({"x"});
    ui.messages.clear();
    const ProjectInfoRec before = ws.CurProject;
    ui.answerModal([&](QDialog& d) {
        auto* form = qobject_cast<LocationForm*>(&d);
        EXPECT_NE(form, nullptr);
        if (!form) return 0;
        auto* date = form->findChild<QLineEdit*>("txtDate");
        form->findChild<QLineEdit*>("txtName")->setText("Pat Forester");
        date->setText("abc");
        ui.answerMessages({appkit::IDOK});
        form->done();
        EXPECT_EQ(form->result(), 0);  // still open
        EXPECT_EQ(forms::backColour(date), errorColour());
        EXPECT_EQ(date->toolTip().toStdString(), "The date must read as a date, such as May 5, 2007 or 2007-05-05");
        EXPECT_EQ(ws.CurProject.UserName.raw(), before.UserName.raw());
        EXPECT_EQ(ws.CurProject.ProjectDate, before.ProjectDate);
        if (const char* dir = std::getenv("PLANNER_SHOTS")) {
            form->show();
            appkit::testing::processEvents();
            form->grab().save(QString::fromStdString(std::string(dir) + "/location_bad_date.png"));
        }
        date->setText("June 3, 2008");
        form->done();
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_EQ(forms::backColour(date), entryColour());
        return form->result();
    });
    main.findChild<QPushButton*>("cmdLocation")->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kMsgFixErrors);
    EXPECT_EQ(formatLongDate(ws.CurProject.ProjectDate), "June 3, 2008");
    EXPECT_EQ(ws.CurProject.UserName.trimmed(), "Pat Forester");
}
