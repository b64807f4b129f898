// vexlor: the site-index engine.
//
// The library knows a list of site-index species (20 of them, numbered from
// 0) and a list of site-index curves (numbered from 0; each curve belongs to
// one species). A `Vexlor_Engine` holds the curve chosen for each species and
// regeneration type and converts between top height, age and site index on
// any curve. Site index is the top height (m) at breast-height age 50. The
// curve family, the years to breast height and the conversions between
// species are described in docs/species-database.md.
//
// Conventions:
//  - `curve` is a curve number; -1 and 65535 mean "no curve". Curve numbers
//    out of range make a conversion answer -1.
//  - `ageType` 0 is total age (years from germination), 1 breast-height age.
//  - A `y2bh` of 0 or less means "years to breast height of the curve at the
//    site index concerned".
//  - `regen` is the regeneration letter: 'N' natural, 'P' planted; any
//    other letter uses the natural choice.
//  - `region` (species lookups) is a region letter: 'C' or 'c' (or 99)
//    coast, 'I' or 'i' interior, anything else either.
//  - Text results point into static storage of the library; a species or
//    curve number past the end gives null.
//  - The plain (non-member) functions use the active engine, or the
//    built-in defaults while none is active.
//  - Nothing is thrown across this interface.
#pragma once

#include <cstdint>
#include <string>

#include "inrcd.h"  // vexlor_default

#if defined(_WIN32)
#define VEXLOR_API __declspec(dllexport)
#else
#define VEXLOR_API __attribute__((visibility("default")))
#endif

// Number of `vexlor_default` entries a stand record keeps: the curve choices
// of species 0 to 18.
inline constexpr int VEXLOR_NUM_SPECIES = 19;
// Number of site-index species the library knows; the choices of species
// from 19 on are kept in the settings file only.
inline constexpr int VEXLOR_MAX_SPECIES = 20;
// Value of "no curve" in a species record.
inline constexpr int VEXLOR_NO_CURVE = 65535;
// Result of `Vexlor_DefCurve` for a species without usable curve.
inline constexpr int VEXLOR_NO_USABLE_CURVE = -4;
// The section name under which the programs keep the curve choices.
inline constexpr const char* VEXLOR_INI_SECTION = "Vexlor Engine Defaults";

class VEXLOR_API Vexlor_Engine {
public:
    // Builds an engine from the built-in default curves, then takes the
    // choices of `defaults` (`count` entries) when given, else those stored
    // in `section` of the settings file `iniFile` (when the file and section
    // exist). Entries naming an unknown species or a curve of another species
    // are ignored.
    Vexlor_Engine(const char* iniFile, const char* section, vexlor_default* defaults, short count);
    // A copy of `from` (the built-in defaults when null), then the choices of
    // `defaults` (VEXLOR_NUM_SPECIES entries) when given.
    Vexlor_Engine(const Vexlor_Engine* from, vexlor_default* defaults);
    Vexlor_Engine(const Vexlor_Engine& other);
    Vexlor_Engine& operator=(const Vexlor_Engine& other);
    ~Vexlor_Engine();

    // --- conversions (the stand model engine) ---
    double SI_YearsToBreastHeight(int curve, double si) const;
    // Age at which the curve reaches `height`; -1 when it never does. Ages
    // above 300 are returned as they are.
    double SI_HtSIToAge(int curve, double height, int ageType, double si, double y2bh) const;
    // Height at `age` (0 at or before germination); -1 for a bad curve.
    double SI_AgeSIToHt(int curve, double age, int ageType, double si, double y2bh) const;
    // Site index that gives `height` at `age`; -1 when there is none.
    double SI_HtAgeToSI(int curve, double age, int ageType, double height, double y2bh) const;
    double SI_Breast2Total(double bhAge, int curve, double y2bh) const;
    double SI_Total2Breast(double totalAge, int curve, double y2bh) const;

    // --- curve choices and lookups (the programs) ---
    // Writes the curve choices that differ from those the engine was built
    // with (read from the settings, or given) into `section` of `iniFile`,
    // with the version they were made with; every other line stays as it
    // is. Nonzero on success.
    int SI_saveToIniFile(const char* iniFile, const char* section) const;
    // The non-window part of the start-up warning: a text listing what changed
    // since the settings were written (the library version, choices that were
    // refused and replaced by defaults); "" when nothing did.
    std::string SI_ChangesText(const char* iniFile, const char* section) const;
    // Version number of the library, e.g. 120 for 1.20.
    static int SI_VersionNumber();
    const char* SI_CurveName(int curve) const;
    // Default curve of species `species` for `regen`; -4 when there is none.
    int SI_DefCurve(int species, char regen) const;
    // The curve chosen for the species of `code`; -1 when there is none.
    int SI_CodeToCurveIndex(const char* code, char regen) const;
    // Chooses `curve` for species `species` and `regen`. Nonzero when accepted
    // (the curve must belong to the species).
    int SI_SetCurveIndex(int species, char regen, int curve);
    // Species number of a code (a full code such as "FDC" or a two-letter
    // group code such as "FD", resolved by `region`); -1 when unknown.
    int SI_SpecRemap(const char* code, int region) const;
    // Site index on curve `toCurve` equivalent to `si` on `curve`; negative
    // when no conversion exists.
    double SI_SIToSI(int curve, double si, int toCurve) const;
    const char* SI_SpecCode(int species) const;
    const char* SI_SpecName(int species) const;
    // Region letter where the species grows: 'C', 'I' or 'X'.
    char SI_SpecUse(int species) const;
    // The non-window part of the curve choice and notes dialogs: the curves of
    // a species (their number, and the i-th curve number or -1), the curve
    // chosen for a species and regeneration type (-1 for an unknown species),
    // and the notes on a curve (null for a bad curve).
    int SI_NumSpeciesCurves(int species) const;
    int SI_SpeciesCurve(int species, int i) const;
    int SI_ChosenCurve(int species, char regen) const;
    const char* SI_CurveNotes(int curve) const;
    // The stand record's copy of the choices: VEXLOR_NUM_SPECIES entries
    // {species number; curve for 'N', for 'P', and a spare copy of 'N'}.
    void SI_GetDefaults(vexlor_default* out, short count) const;

private:
    void applyDefaults(const vexlor_default* defaults, int count);
    void readIni(const char* iniFile, const char* section);
    // chosen[s][0] natural, chosen[s][1] planted
    std::int16_t chosen_[VEXLOR_MAX_SPECIES][2];
    // the choices the engine was built with, which a save leaves unwritten
    std::int16_t asRead_[VEXLOR_MAX_SPECIES][2];
    std::string refused_;  // choices refused while reading
};

// Makes `engine` the active one and returns the previously active engine
// (null allowed: the built-in defaults serve).
VEXLOR_API Vexlor_Engine* setActiveVexlorEngine(Vexlor_Engine* engine);

// Plain functions on the active engine.
VEXLOR_API int sp_code2CurveIndex(const char* code, char regen);
VEXLOR_API double si_y2bh(int curve, double si);
VEXLOR_API double index_to_age(int curve, double si, int ageType, double height, double y2bh);
VEXLOR_API double index_to_height(int curve, double age, int ageType, double si, double y2bh);
VEXLOR_API double height_to_index(int curve, double age, int ageType, double height, double y2bh);
VEXLOR_API int species_remap(const char* code, int region);
// Site index of a site class ('G' good, 'M' medium, 'P' poor, 'L' low) of a
// species in a region ('C' coast, otherwise interior); -1 when unknown.
VEXLOR_API double siteclass_to_index(int species, char siteClass, char region);
VEXLOR_API double si_to_si(int fromCurve, double si, int toCurve);
VEXLOR_API const char* si_spec_code(int species);
VEXLOR_API const char* si_spec_name(int species);
// Default curve of a species (its natural-regeneration default); -4 when
// the species has no usable curve or is unknown.
VEXLOR_API int Vexlor_DefCurve(int species);
// Species number of a curve; -1 when unknown.
VEXLOR_API int Vexlor_CurveToSpecies(int curve);
VEXLOR_API const char* Vexlor_SpecName(int species);
VEXLOR_API const char* Vexlor_SpecCode(int species);
VEXLOR_API int Vexlor_VersionNumber();
// Number of curves the library knows.
VEXLOR_API int Vexlor_NumCurves();
// Height-to-age and age-to-height conversions keep values of the curves
// they worked out, per thread (the stand model converts the same table
// heights and row ages run after run). This forgets the calling thread's
// kept values, so that the next conversions work them out again; the
// results are the same either way. For timing runs without them.
VEXLOR_API void Vexlor_ForgetKeptConversions();
