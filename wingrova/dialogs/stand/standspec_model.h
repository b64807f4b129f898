// The rules of the stand specification dialog (10240), free of Qt: the
// regeneration list, the delay rule, the establishment, pre-commercial and
// commercial thinning limits and the captions of their buttons, the note of
// a replaced thinning height, the combined-OAF warning and the repression
// check of OK.
//
// StandSpecModel works on the dialog's working record (a copy of the
// document's record owned by the caller) and writes only that copy. The
// caller makes the stand's species database and site-index engine active
// first. Never runs the model.
#pragma once

#include <string>
#include <vector>

#include "document_tables.h"

// The combined-OAF warning of OK: (OAF1 > 1 and OAF2 >= 1) or 0 <= r <= 300,
// r = (1 - 1/OAF1) x 100 / (1 - OAF2) (-1 when OAF2 is 1), asked only when
// either is above 1.
bool CombinedOafWarning(float oaf1, float oaf2);
// The delay after a change of regeneration method: not planted with 0 ->
// 2; planted with 2 -> 0; else unchanged.
float DelayForRegen(char regen, float delay);
// The regeneration types every species of the stand allows (a mask of
// regen_types bits).
int StandRegenMask(const InRcd& in);
// "to" and nine blanks: the caption of a thinning switched off.
inline constexpr const char* kThinningOffCaption = "to         ";
// The note of a commercial-thinning height that is none of the database's
// thinning heights and was replaced by the lowest of them: "Commercial
// thinning height of 21.0m is not one of the database's thinning heights;
// the lowest of them, 14.0m, is used." (in feet when not metric; the
// replaced height with more decimals where one would not tell it from the
// height used, 16.04 beside 16.0).
std::string CtHeightReplacedNote(float replaced, float used, bool metric);
// The caption of the commercial thinning's button on a stand of several
// species, whose box is grey: the engine models a commercial thinning for
// one species only.
inline constexpr const char* kCtOneSpeciesCaption = "only for stands of one species";

class StandSpecModel {
public:
    StandSpecModel(Document_Output_Tables& work, bool metric);

    Document_Output_Tables& work() { return w_; }
    InRcd& in() { return w_.input; }
    double unit() const { return unit_; }    // trees: 1 or 2.471
    double hunit() const { return hunit_; }  // heights: 1 or 3.28

    // Rows of regen_types the stand allows, in table order.
    std::vector<int> RegenRows() const;
    // Every species' regen := the code.
    void SetRegen(char code);
    // A new method chosen: regen, delay rule, limits; planted keeps the
    // genetic worth flags, any other method clears them.
    void RegenChanged(char code);
    // Stores the delay into the stand and every species.
    void StoreDelay(float delay);

    // Establishment: limits, Est clamped, caption "%1.0f".
    std::string EstCaption();
    float estLow = 0, estHigh = 0;

    // PCT limits; false when no PCT is possible (Trt := 0).
    bool PctLimits();
    std::string PctCaption(bool checked);
    float pctLow = 0, pctHigh = 0;

    // CT candidate heights and their ages (one species only).
    void CtHeights();
    // CT limits; false when no CT is possible (CTrt := 0). A thinning height
    // that is none of the candidates becomes the lowest of them, and is
    // kept for TakeCtHeightNote.
    bool CtLimits();
    // The note (CtHeightReplacedNote) of the first height the CT limits
    // replaced since the note was last taken, with the height now held;
    // "" when none was replaced (or none is held).
    std::string TakeCtHeightNote();
    // The thinning's button caption (kCtOneSpeciesCaption, and no thinning,
    // on a stand of several species).
    std::string CtCaption(bool checked);
    float ctLow = 0, ctHigh = 0;
    float ctHeights[3] = {0, 0, 0};
    float ctAges[3] = {0, 0, 0};

    // The repression check of OK against the document's record `was`:
    // kAccept, or a site-index question to ask (species 0 of the working
    // record prepared for it) with the repressed flag it is asked with.
    enum class Repression { Accept, AskNotRepressed, AskRepressed };
    Repression RepressionCheck(const InRcd& was);
    // Whether the working (or any) record's stand counts as repressed.
    static bool IsStandRepressed(const InRcd& in);

private:
    float AgeAtHeight(float height);

    Document_Output_Tables& w_;
    double unit_, hunit_;
    bool metric_;
    float ctReplaced_ = 0;  // the height the CT limits replaced, not yet told
};
