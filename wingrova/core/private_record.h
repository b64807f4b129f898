// A private copy of a stand record for trial and private re-runs (the
// timber supply view's re-run, the density calculators, the stand dialog's
// trials): the copy has tables and result buffers of its own, so that a run
// on it never touches the document's record or tables.
//
// Make it from the document's record (the copy starts with the same values),
// change its input, run it with ComputeDocumentTables, read its tables.
// It keeps the document's site-index engine address; the caller keeps that
// engine alive while the copy runs. Free of windows.
#pragma once

#include <memory>

#include "document_tables.h"

class PrivateStandRecord {
public:
    // ok() is false when memory ran out (the copy then has no tables).
    explicit PrivateStandRecord(const Document_Output_Tables& from);
    ~PrivateStandRecord();
    PrivateStandRecord(const PrivateStandRecord&) = delete;
    PrivateStandRecord& operator=(const PrivateStandRecord&) = delete;

    bool ok() const { return ok_; }
    Document_Output_Tables& record() { return *rec_; }
    Document_Output_Tables* get() { return rec_.get(); }
    // Copies a stand's input record over the copy's (its tables stay).
    void CopyInput(const InRcd& input);

private:
    std::unique_ptr<Document_Output_Tables> rec_;
    bool ok_ = false;
};
