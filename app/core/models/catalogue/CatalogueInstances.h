#pragma once

// The catalogue's records are used by most of the application. Their equality, hash and text form
// are function templates of the record machinery; left implicit, every file that compares,
// hashes or prints a Trip would instantiate them again for its 66 fields and the records nested
// in them. Each group header therefore declares these instances extern, and the group's .cpp file
// instantiates them once. (The generic JSON mapping is left implicit: the owning subsystems map
// most records themselves.)

#include "core/models/Record.h"

#define QUORVANE_CATALOGUE_INSTANCES_(prefix, Name)                                               \
    prefix template bool quorvane::records::equals<Name>(const Name&, const Name&);               \
    prefix template std::size_t quorvane::records::hash<Name>(const Name&, std::size_t) noexcept; \
    prefix template void quorvane::records::appendRecordText<Name>(QString&, const Name&);

// In the group header, after the records.
#define QUORVANE_CATALOGUE_EXTERN(Name) QUORVANE_CATALOGUE_INSTANCES_(extern, Name)
// In the group's .cpp file.
#define QUORVANE_CATALOGUE_INSTANTIATE(Name) QUORVANE_CATALOGUE_INSTANCES_(, Name)
