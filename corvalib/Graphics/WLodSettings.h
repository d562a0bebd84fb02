#pragma once
// The level-of-detail settings of the 3D graphics. The game application writes them (applying
// its settings, and once a frame while level-of-detail adjustment is on); the level-of-detail
// graphics only read them.

// The level-of-detail graphics choose their level by distance only while this is on; off, they
// always draw level 0.
extern bool gLodAdjust;
// Level distances are multiplied by this (taken as at least 0.25).
extern float gLodFactor;
// Levels below this index are not loaded (0 loads every level; 2 - the ModelQuality setting).
extern int gModelDetailLevel;
