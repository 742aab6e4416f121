#pragma once

// Every record exchanged with the community service, with its JSON codec. Plain values on
// Qt Core only: the client and zarimok-server share them.
//
// Decoding: each `fromJson` returns no value when a needed field is missing or has the wrong
// JSON type, and writes the first failure to `error` when given. Fields the client does not
// need never fail a record and take their defaults; unknown fields are ignored. Identifiers
// are kept as received and compared only for equality (see idFromJson).

#include "AccountRecords.h"
#include "CommunityRecords.h"
#include "ErrorBody.h"
#include "MessageRecords.h"
#include "RecordFields.h"
#include "VoiceRecords.h"
