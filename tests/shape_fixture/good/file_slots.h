/*
 * Holds one inline constant, so several sources can include it.
 */
#pragma once
inline constexpr int kGoodFile = 2;
