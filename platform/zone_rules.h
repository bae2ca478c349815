// The local zone's changes of its UTC offset (daylight saving time), by the
// C library's zone rules (TZ): how much longer or shorter than its wall
// clock times say a span of one day's times really is.
#pragma once

namespace ks {

// The real length less the wall-clock length, in seconds, of a span that
// starts at startSecs (seconds after midnight, local) on the civil date and
// stops at stopSecs: on the same day when stopSecs > startSecs, else on the
// next day. 0 when no change of offset lies between. A span whose times fall
// in a repeated hour is read across the change only when that is the one
// reading of the start's own day under which the stop follows the start;
// otherwise its wall-clock length stands (0).
//
// A span in a stretch of days already seen to keep one offset is answered
// without reading the rules again (see zone_rules.cpp); the answer is the
// one ZoneShiftSecondsByRule gives.
long ZoneShiftSeconds(int year, int month, int day, int startSecs, int stopSecs);

// The same, the rules read for this span alone.
long ZoneShiftSecondsByRule(int year, int month, int day, int startSecs, int stopSecs);

}  // namespace ks
