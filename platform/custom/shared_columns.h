// The columns that both yield programs show: one table of data, one row
// per value that wingrova's main catalogue and bgrova's output catalogue
// both offer (top height, the volumes and increments by utilisation limit,
// basal area, diameter and trees of the whole stand, crown cover and
// length, logs, lumber and the user's volume). A row names the value once
// (its source code, the same in both) and, beside each other, how each
// program shows it: its row in that program's catalogue, name, measure
// (units and factor, column_measures.h), format, width, group and heading
// lines. The programs write these texts differently ("Top Height" /
// "Height, Top", "   (m)" / "(m)"), and those texts are file and table
// bytes, so each keeps its own; a change to a shared column is made in its
// one row, with both programs' texts in view.
//
// Each program fills its catalogue's shared rows by reading this table
// (FillSharedColumns) and builds only the columns it alone shows itself.
// The table never changes at run time; the catalogues it fills may (the
// programs relabel some rows before they write).
#pragma once

#include <span>
#include <string_view>

#include "column_entry.h"
#include "column_measures.h"
#include "custom.h"

// How one program shows a shared column.
struct ProgramColumn {
    int row = -1;  // index in that program's catalogue
    std::string_view name = {};
    std::string_view imperialName = {};  // wingrova's only; empty: the name
    ColumnMeasure measure = {};          // none: no unit, factor 1
    std::string_view format = {};        // printf format with every '%' doubled
    int width = 0;                       // characters
    int group = 0;                       // wingrova's group or bgrova's category
    std::string_view header[3] = {};
    std::string_view imperialHeader[3] = {};  // an empty line: the metric line
};

struct SharedColumn {
    int source = 0;        // the value shown: an output-row column or a CustomSource code
    ProgramColumn batch;   // in bgrova's output catalogue (batch_catalogue.h)
    ProgramColumn window;  // in wingrova's main catalogue (column_catalogue.h)
};

// The table, in the order of bgrova's catalogue.
std::span<const SharedColumn> SharedColumns();

// The catalogue entry of a shared column as one program shows it.
ColumnEntry EntryOf(const SharedColumn& shared, const ProgramColumn& shown);

// Fills the shared rows of a program's catalogue of `count` records from
// the table: bgrova's side into `batch_column` records, wingrova's into
// `column` records. Every other record is left as it is, and so is a row
// of the table that lies outside the catalogue (it never writes past it).
void FillSharedColumns(batch_column* catalogue, int count);
void FillSharedColumns(column* catalogue, int count);
