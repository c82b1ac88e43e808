#pragma once
// The airing check's test set as the automation logged it: one log row per case, at the time and with the
// length the set gives it, naming the spot file "spot <id> ñ.wav" under the automation's audio folder.

#include "verify/TestSet.h"

class NvkConnection;

void InsertTestSetLog(NvkConnection &connection, const QList<TestSet::Case> &cases);
