// Bases of bases: the boxes a base's helpers make, followed through every
// level and into helpers written in a base's header.
#pragma once

#include "akdialog.h"

// The base of the editors: AddSlider makes a slider row.
class EconDialog : public appkit::Dialog {
protected:
    void AddSlider(int editId);
};

// A base whose helpers, written in its header, make rows through its own
// base's AddSlider; on the walk by its name.
class DeepRowsA : public EconDialog {
public:
    DeepRowsA();

protected:
    void AddRateRow(int id) { AddSlider(id); }
    void AddCostRow(int id) {
        const int scroll = id + 1;
        AddSlider(scroll - 1);
    }
    // A helper that makes no box.
    int RowCount() const { return 2; }
};

// Built on DeepRowsA, its rows made by the helper of DeepRowsA's header.
class DeepRowsB : public DeepRowsA {  // unwalked
public:
    DeepRowsB();
};

// The same through the helper written over lines.
class DeepRowsC : public DeepRowsA {  // unwalked
public:
    DeepRowsC();
};

// Counts rows only: no box of its own.
class DeepRowsCount : public DeepRowsA {
public:
    DeepRowsCount();
};

// Makes its box through EconDialog's AddSlider, two bases up.
class TwoUpDialog : public DeepRowsA {  // unwalked
public:
    TwoUpDialog();
};

// A base whose helper, defined in a source, calls its own base's.
class RateBase : public EconDialog {
protected:
    void AddRate(int id);
};

class RateWalked : public RateBase {
public:
    RateWalked();
};

class RateUnwalked : public RateBase {  // unwalked
public:
    RateUnwalked();
};

// A chain through a class written on one line: PlantedRowsC makes its rows
// by PlantedRowsA's helper, two bases up through PlantedRowsB.
class PlantedRowsA : public EconDialog {
protected:
    void AddPlantedRow(int id) { AddSlider(id); }
};
class PlantedRowsB : public PlantedRowsA {};

class PlantedRowsC : public PlantedRowsB {  // unwalked
public:
    PlantedRowsC();
};

class PlantedRowsWalked : public PlantedRowsB {
public:
    PlantedRowsWalked();
};
