/*
 * Defines the owner's constructor and destructor out of line, both defaulted.
 */
#include "TooltipOwner.h"

TooltipOwner::TooltipOwner() = default;

TooltipOwner::~TooltipOwner() = default;
