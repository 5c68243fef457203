// Painter of the Signs texture: rows of invented company names.
#pragma once

#include "textures/texture_bank.h"

// Positions in the three word tables; every row of the texture uses the next
// entry of each table.
struct SignIndices {
  int word = 0;
  int prefix = 0;
  int suffix = 0;
};

// The two parts of a company name, printed one after the other as they stand:
// the blanks stored in the tables decide whether the name reads as one word
// or two.
struct CompanyName {
  const char* first;
  const char* second;
};

// Prefix and word when withPrefix, otherwise word and suffix.
CompanyName MakeCompanyName(SignIndices indices, bool withPrefix);
// Each index one further, wrapping at the length of its own table.
SignIndices NextSignIndices(SignIndices indices);

void PaintSigns(const TextureEntry& entry);
