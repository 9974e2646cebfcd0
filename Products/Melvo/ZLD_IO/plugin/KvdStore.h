#pragma once
// The writing side of the KVD library: storing a model in memory as a current-generation file,
// and the completions of a model that storing runs.
//
// Writers never write over the file they replace: the file is written beside it under a
// temporary name and renamed over it once every record was written, so a failure leaves the
// old file as it was and no temporary file behind.

#include <string>

#include "IProgress.h"

namespace Vyk::KVD2 {

class CKVD;
class CHistoryItem;
class MetaData;

// Writes the model to path as a current-generation file: metadata (stream 1000) built from the
// given one with the model's configuration, geodetic description, along-line and fix ranges
// and system headers; system extents; history; survey line; coverage (computed first when the
// model has none); fixes; node data; every ping with its TPU values (when it has any) and raw
// footprints; the spatial index. A model of the older generation is written in the current one
// only when forced, with its TPE computed first; unforced, it is written as an older archive
// (the metadata then unused). Progress goes to `progress` under the title
// "Storing KVD" + file name; two timing lines go to the standard error stream. False when the
// file cannot be written; the old file then stays as it was.
bool Store(CKVD& model, const std::string& path, const MetaData& metadata, bool forceCurrentGeneration,
           IProgress& progress);
// Store with default metadata (recording GUID, split sequence and last-of-sequence flag zero).
bool Save(CKVD& model, const std::string& path, bool forceCurrentGeneration, IProgress& progress);

// Adds one history item: to a current-generation file by appending it to its history stream
// (the model's own history is not changed); to an older-generation model by adding it to the
// model and storing the model again.
bool AppendHistoryItem(CKVD& model, const std::string& path, const CHistoryItem& item);

// Converts a file to the current generation: 0 failure (the file stays as it was), 1 converted,
// 2 already of the current generation (the file is not touched). A file whose load left records
// out is not rewritten (0): the rewrite would lose them.
int UpgradeFile(const std::string& path, IProgress& progress);

// Completes a current-generation file that lacks coverage or spatial index by storing it again
// with its metadata kept; a complete file is only read (flags 7). Afterwards the model keeps its
// metadata, system headers and history, without transducers, node definitions and fixes. A file
// whose load left records out is not rewritten (false).
bool UpgradeCurrentFile(CKVD& model, const std::string& path, IProgress& progress);

// Completes an older archive in its own generation when its along-line range, recording
// interval or version (below 7) calls for it; otherwise only its header sections are read.
bool UpgradeArchiveFile(CKVD& model, const std::string& path, int archiveVersion, IProgress& progress);

// Recomputes the system extents and the spatial index of a current-generation file from its
// validated pings and appends them to it. False when the file cannot be opened for appending.
bool RebuildSpatialIndex(const std::string& path);

// Empties the model and completes the file in its own generation.
bool Upgrade(CKVD& model, const std::string& path, IProgress& progress);

// Fills the horizontal and vertical TPU lists of every footprint of every ping from the
// systems' error models, at 95 % confidence, as 32-bit floats. A negative variance stores -999
// times the scale factor. Lists shorter than a footprint's index are grown; values already
// present for other footprints are kept.
void ComputeTPE(CKVD& model);

}  // namespace Vyk::KVD2
