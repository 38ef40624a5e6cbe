#pragma once

// The exported vector API. Arrays are plain pointers, the element count is the last
// argument; nothing is validated or allocated. An output may be the same array as an
// input in the element-wise functions; partly overlapping arrays are outside the contract.

#include "vector/QVNValueTypes.h"

// Alignment, lanes and control word.
unsigned vQVN_alignment();
bool vQVN_isAligned(const void* p);
// Never less than 16 (float) or 8 (double), so padded lengths are the same everywhere.
unsigned vQVN_getNumParallel(const float* p);
unsigned vQVN_getNumParallel(const double* p);
void vQVN_setDAZFTZ(bool on);
void vQVN_pause();

// Fills and clears.
void vQVN_vFill(float* a, float value, unsigned n);
void vQVN_vFill(double* a, double value, unsigned n);
void vQVN_vFill(int* a, int value, unsigned n);
void vQVN_vFill(unsigned* a, unsigned value, unsigned n);
void vQVN_vFill(short* a, short value, unsigned n);
void vQVN_vFill(char* a, char value, unsigned n);
