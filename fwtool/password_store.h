// The tool's sign-in password in [login] password of the shared config.ini: the salted record
// both programs keep (app/shell/admin_password.h), the older transposed form read once and
// replaced, and the rules a new password keeps so that the scanning application's sign-in,
// which takes at most 20 characters of one set, can still type it.
#ifndef QARN_FWTOOL_PASSWORD_STORE_H
#define QARN_FWTOOL_PASSWORD_STORE_H

#include <QString>

namespace qarn::fwtool {

// The older transposed form: padded with 1 to 4 "+" to a multiple of 4, written column by
// column. Kept for reading values written before the salted record.
QString FwToolScramblePassword(const QString& password);
QString FwToolUnscramblePassword(const QString& stored);

// 8 to 20 characters, each a letter, a digit or one of !@#%^&*()_.
bool passwordFollowsRules(const QString& password);

// What the stored value lets sign in.
class PasswordCheck {
public:
    // `stored`: the value of [login] password ("" when absent); `defaultPassword`: the setting
    // that applies while nothing is stored.
    PasswordCheck(const QString& stored, const QString& defaultPassword);

    // True when `typed` is the password. Never true for an empty text, nor for any text when
    // the stored value holds no usable password. Compares in constant time.
    bool matches(const QString& typed) const;

    // The value to store in place of the one read once `typed` matched: the salted record of
    // `typed` when the stored value was of the older transposed form; empty otherwise.
    QString replacementFor(const QString& typed) const;

    // False when the stored value is neither empty, nor a record, nor an older value holding a
    // password (too short, or only "+").
    bool usable() const { return m_usable; }

private:
    QString m_record;
    QString m_legacyPassword;
    bool m_usable = false;
    bool m_legacyStored = false;
};

// The salted record of a new password; empty when the password breaks the rules or no salt
// could be had.
QString recordForNewPassword(const QString& password);

}  // namespace qarn::fwtool

#endif
