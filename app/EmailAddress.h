#pragma once

#include <QString>
#include <QStringView>

namespace zarimok {

// The e-mail as it is sent: line breaks removed, leading and trailing white space trimmed.
QString normalizedEmail(QStringView typed);

// A local part of dots and RFC 5322 "atext" characters, an "@", then one or more dot-joined
// labels of 1 to 63 ASCII letters, digits or hyphens that neither begin nor end with a hyphen.
bool isValidEmailAddress(QStringView address);

} // namespace zarimok
