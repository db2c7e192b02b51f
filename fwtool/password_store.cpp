#include "password_store.h"

#include <openssl/crypto.h>

#include <QRegularExpression>

#include "admin_password.h"

namespace qarn::fwtool {

namespace {

constexpr int kMinLength = 8;
constexpr int kMaxLength = 20;

bool sameText(const QByteArray& a, const QByteArray& b) {
    return a.size() == b.size() &&
           CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

}  // namespace

QString FwToolScramblePassword(const QString& password) {
    QString padded = password;
    padded.append(QString(4 - password.size() % 4, QLatin1Char('+')));
    const int rows = padded.size() / 4;
    QString out;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < rows; ++row) out.append(padded.at(row * 4 + column));
    return out;
}

QString FwToolUnscramblePassword(const QString& stored) {
    const int rows = stored.size() / 4;
    QString out;
    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < 4; ++k) out.append(stored.at(i + k * rows));
    out.remove(QLatin1Char('+'));
    return out;
}

bool passwordFollowsRules(const QString& password) {
    static const QRegularExpression allowed(QStringLiteral("^[a-zA-Z0-9!@#%^&*()_]+$"));
    return password.size() >= kMinLength && password.size() <= kMaxLength &&
           allowed.match(password).hasMatch();
}

PasswordCheck::PasswordCheck(const QString& stored, const QString& defaultPassword) {
    if (stored.isEmpty()) {
        m_legacyPassword = defaultPassword;
        m_usable = !defaultPassword.isEmpty();
        return;
    }
    if (app::isAdminPasswordRecord(stored.toStdString())) {
        m_record = stored;
        m_usable = true;
        return;
    }
    m_legacyPassword = FwToolUnscramblePassword(stored);
    m_legacyStored = true;
    m_usable = !m_legacyPassword.isEmpty();
}

bool PasswordCheck::matches(const QString& typed) const {
    if (!m_usable || typed.isEmpty()) return false;
    if (!m_record.isEmpty())
        return app::verifyAdminPassword(typed.toStdString(), m_record.toStdString());
    return sameText(typed.toUtf8(), m_legacyPassword.toUtf8());
}

QString PasswordCheck::replacementFor(const QString& typed) const {
    if (!m_legacyStored || !matches(typed)) return QString();
    return QString::fromStdString(app::hashAdminPassword(typed.toStdString()));
}

QString recordForNewPassword(const QString& password) {
    if (!passwordFollowsRules(password)) return QString();
    return QString::fromStdString(app::hashAdminPassword(password.toStdString()));
}

}  // namespace qarn::fwtool
