#pragma once
// What the viewer's benchmarks share: capture files as the writer makes
// them, in a folder of the run's own, a paint counter for a graph box, and
// closing every viewer between runs.

#include "PaintCounter.h" // the tests' own

#include <QString>

#include <cstdint>

// A capture of `rows` rows, a row every 15 s from 2025-01-01, written once
// per run under `name`.
QString BenchCapture(const QString& name, std::int64_t rows);
// A file name in the run's folder.
QString BenchFile(const QString& name);

void CloseAllViewers();
