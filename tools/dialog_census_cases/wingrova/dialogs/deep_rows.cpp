/*
 * Defines the constructors of the deep_rows.h dialogs; each reaches EconDialog::AddSlider through
 * inherited helpers, except DeepRowsCount, which only calls RowCount.
 */
#include "deep_rows.h"

#include "tessslider.h"

// The slider gets editId and editId + 1, e.g. 101 and 102.
void EconDialog::AddSlider(int editId) { new TessSlider(this, editId, editId + 1, 0, 10, 5, 1u, 0u); }

DeepRowsA::DeepRowsA() { AddRateRow(101); }

DeepRowsB::DeepRowsB() { AddRateRow(103); }

DeepRowsC::DeepRowsC() { AddCostRow(105); }

DeepRowsCount::DeepRowsCount() { (void)RowCount(); }

TwoUpDialog::TwoUpDialog() { AddSlider(107); }

void RateBase::AddRate(int id) { AddSlider(id); }

RateWalked::RateWalked() { AddRate(101); }

RateUnwalked::RateUnwalked() { AddRate(103); }

PlantedRowsC::PlantedRowsC() { AddPlantedRow(109); }

PlantedRowsWalked::PlantedRowsWalked() { AddPlantedRow(111); }
