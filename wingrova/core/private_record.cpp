/*
 * Owns a heap copy of a document record: the constructor copies the tables into it, the destructor
 * releases them, and ok_ reports whether the copy worked.
 */
#include "private_record.h"

PrivateStandRecord::PrivateStandRecord(const Document_Output_Tables& from)
    : rec_(std::make_unique<Document_Output_Tables>()) {
    ok_ = copy_output_tables(*rec_, from);
}

PrivateStandRecord::~PrivateStandRecord() {
    if (rec_) release_output_tables(*rec_);
}

void PrivateStandRecord::CopyInput(const InRcd& input) { rec_->input = input; }
