// Periodic terms of the analytical series of Venus (Montenbruck and Pfleger).
// Rows (I1, I, IT; DLC, DLS, DRC, DRS, DBC, DBS): longitude and latitude in arcseconds, radius in 1e-6 AU.
// Keep the order: a row with IT > 0 multiplies the argument of the row before it by t.
#pragma once

#include "ephemeris/series_terms.h"

namespace natalfit::ephemeris {

// Perturbations by Mercury, anomaly M1.
inline constexpr PerturbationTerm kVenusTermsMercury[] = {
    {1, -1, 0, 0.00, 0.00, 0.06, -0.09, 0.01, 0.00},
    {2, -1, 0, 0.25, -0.09, -0.09, -0.27, 0.00, 0.00},
    {4, -2, 0, -0.07, -0.08, -0.14, 0.14, -0.01, -0.01},
    {5, -2, 0, -0.35, 0.08, 0.02, 0.09, 0.00, 0.00},
};

// Keplerian terms (I = 0) and perturbations by the Earth, anomaly M3.
inline constexpr PerturbationTerm kVenusTermsEarth[] = {
    {1, 0, 0, 2.37, 2793.23, -4899.07, 0.11, 9995.27, 7027.22},
    {1, 0, 1, 0.10, -19.65, 34.40, 0.22, 64.95, -86.10},
    {1, 0, 2, 0.06, 0.04, -0.07, 0.11, -0.55, -0.07},
    {2, 0, 0, -170.42, 73.13, -16.59, 0.00, 67.71, 47.56},
    {2, 0, 1, 0.93, 2.91, 0.23, 0.00, -0.03, -0.92},
    {3, 0, 0, -2.31, 0.90, -0.08, 0.00, 0.04, 2.09},
    {1, -1, 0, -2.38, -4.27, 3.27, -1.82, 0.00, 0.00},
    {1, -2, 0, 0.09, 0.00, -0.08, 0.05, -0.02, -0.25},
    {2, -2, 0, -9.57, -5.93, 8.57, -13.83, -0.01, -0.01},
    {2, -3, 0, -2.47, -2.40, 0.83, -0.95, 0.16, 0.24},
    {3, -2, 0, -0.09, -0.05, 0.08, -0.13, -0.28, 0.12},
    {3, -3, 0, 7.12, 0.32, -0.62, 13.76, -0.07, 0.01},
    {3, -4, 0, -0.65, -0.17, 0.18, -0.73, 0.10, 0.05},
    {3, -5, 0, -1.08, -0.95, -0.17, 0.22, -0.03, -0.03},
    {4, -3, 0, 0.06, 0.00, -0.01, 0.08, 0.14, -0.18},
    {4, -4, 0, 0.93, -0.46, 1.06, 2.13, -0.01, 0.01},
    {4, -5, 0, -1.53, 0.38, -0.64, -2.54, 0.27, 0.00},
    {4, -6, 0, -0.17, -0.05, 0.03, -0.11, 0.02, 0.00},
    {5, -5, 0, 0.18, -0.28, 0.71, 0.47, -0.02, 0.04},
    {5, -6, 0, 0.15, -0.14, 0.30, 0.31, -0.04, 0.03},
    {5, -7, 0, -0.08, 0.02, -0.03, -0.11, 0.01, 0.00},
    {5, -8, 0, -0.23, 0.00, 0.01, -0.04, 0.00, 0.00},
    {6, -6, 0, 0.01, -0.14, 0.39, 0.04, 0.00, -0.01},
    {6, -7, 0, 0.02, -0.05, 0.12, 0.04, -0.01, 0.01},
    {6, -8, 0, 0.10, -0.10, 0.19, 0.19, -0.02, 0.02},
    {7, -7, 0, -0.03, -0.06, 0.18, -0.08, 0.00, 0.00},
    {8, -8, 0, -0.03, -0.02, 0.06, -0.08, 0.00, 0.00},
};

// Perturbations by Mars, anomaly M4.
inline constexpr PerturbationTerm kVenusTermsMars[] = {
    {1, -3, 0, -0.65, 1.02, -0.04, -0.02, -0.02, 0.00},
    {2, -2, 0, -0.05, 0.04, -0.09, -0.10, 0.00, 0.00},
    {2, -3, 0, -0.50, 0.45, -0.79, -0.89, 0.01, 0.03},
};

// Perturbations by Jupiter, anomaly M5.
inline constexpr PerturbationTerm kVenusTermsJupiter[] = {
    {0, -1, 0, -0.05, 1.56, 0.16, 0.04, -0.08, -0.04},
    {1, -1, 0, -2.62, 1.40, -2.35, -4.40, 0.02, 0.03},
    {1, -2, 0, -0.47, -0.08, 0.12, -0.76, 0.04, -0.18},
    {2, -2, 0, -0.73, -0.51, 1.27, -1.82, -0.01, 0.01},
    {2, -3, 0, -0.14, -0.10, 0.25, -0.34, 0.00, 0.00},
    {3, -3, 0, -0.01, 0.04, -0.11, -0.02, 0.00, 0.00},
};

// Perturbations by Saturn, anomaly M6.
inline constexpr PerturbationTerm kVenusTermsSaturn[] = {
    {0, -1, 0, 0.00, 0.21, 0.00, 0.00, 0.00, -0.01},
    {1, -1, 0, -0.11, -0.14, 0.24, -0.20, 0.01, 0.00},
};

// The own table holds the multiples 0..8 of the body's mean anomaly; each group's table
// the multiples lowest..highest of its perturber's anomaly, in the order the series applies them.
inline constexpr TermSeriesLayout kVenusLayout = {
    0, 8,
    {{
        {kVenusTermsMercury, -2, 0},
        {kVenusTermsEarth, -8, 0},
        {kVenusTermsMars, -3, 0},
        {kVenusTermsJupiter, -3, 0},
        {kVenusTermsSaturn, -1, 0},
    }},
    5,
};

}  // namespace natalfit::ephemeris
