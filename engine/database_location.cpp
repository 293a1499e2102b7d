// Reading database locations with QUrl (percent-decoding, IPv6 hosts, query items).
#include "database_location.h"

#include "db_types.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

TAliasDef AliasDefOfLocation(const std::string& Location) {
    TAliasDef Def;
    const QString Text = QString::fromStdString(Location);
    if (!Text.startsWith(QLatin1String("postgresql://")) &&
        !Text.startsWith(QLatin1String("postgres://"))) {
        if (!Text.startsWith(QLatin1String("file:"))) {
            Def.DatabaseName = Location;
            return Def;
        }
        const QUrl Url(Text);
        Def.DatabaseName = Url.toLocalFile().toStdString();
        const QString Busy = QUrlQuery(Url).queryItemValue(QStringLiteral("busy_timeout"));
        if (!Busy.isEmpty()) {
            bool Ok = false;
            Def.BusyTimeout = Busy.toInt(&Ok);
            if (!Ok) {
                throw EDatabaseError("The busy_timeout of the database location is not a number");
            }
        }
        return Def;
    }
    const QUrl Url(Text, QUrl::StrictMode);
    // Neither the text nor QUrl's account of it is echoed: either may hold a password.
    if (!Url.isValid()) {
        throw EDatabaseError(
            "The database URL is not valid; it reads postgresql://user@host:port/name");
    }
    Def.Driver = "QPSQL";
    Def.DatabaseName = Url.path().mid(1).toStdString();
    if (Def.DatabaseName.empty()) {
        throw EDatabaseError(
            "The database URL names no database (postgresql://user@host:port/name)");
    }
    Def.HostName = Url.host().toStdString();
    Def.Port = Url.port(-1);
    Def.UserName = Url.userName().toStdString();
    Def.Password = Url.password().toStdString();
    QStringList Options;
    for (const auto& [Key, Value] : QUrlQuery(Url).queryItems(QUrl::FullyDecoded)) {
        if (Key == QLatin1String("host")) {
            Def.HostName = Value.toStdString();
        } else if (Key == QLatin1String("port")) {
            bool Ok = false;
            Def.Port = Value.toInt(&Ok);
            if (!Ok) {
                throw EDatabaseError("The port of the database URL is not a number");
            }
        } else if (Key == QLatin1String("busy_timeout")) {
            bool Ok = false;
            Def.BusyTimeout = Value.toInt(&Ok);
            if (!Ok) {
                throw EDatabaseError("The busy_timeout of the database URL is not a number");
            }
        } else if (Key == QLatin1String("user")) {
            Def.UserName = Value.toStdString();
        } else {
            Options << Key + QLatin1Char('=') + Value;
        }
    }
    Def.ConnectOptions = Options.join(QLatin1Char(';')).toStdString();
    return Def;
}

void DefineAliasFromLocation(const std::string& Alias, const std::string& Location) {
    DefineAlias(Alias, AliasDefOfLocation(Location));
}

std::string ShownLocation(const TAliasDef& Def) {
    if (Def.Driver != "QPSQL") {
        return RedactedLocation(Def.DatabaseName);
    }
    QUrl Url;
    Url.setScheme(QStringLiteral("postgresql"));
    Url.setUserName(QString::fromStdString(Def.UserName));
    const bool Socket = !Def.HostName.empty() && Def.HostName[0] == '/';
    if (!Socket) {
        Url.setHost(QString::fromStdString(Def.HostName));
    }
    Url.setPort(Def.Port);
    Url.setPath(QLatin1Char('/') + QString::fromStdString(Def.DatabaseName));
    if (Socket) {
        QUrlQuery Q;
        Q.addQueryItem(QStringLiteral("host"), QString::fromStdString(Def.HostName));
        Url.setQuery(Q);
    }
    return RedactedLocation(Url.toString().toStdString());
}

namespace {

// The options of libpq that carry a secret.
bool IsSecretOption(const QString& Key) {
    const QString Name = QUrl::fromPercentEncoding(Key.toUtf8()).trimmed().toLower();
    return Name == QLatin1String("password") || Name == QLatin1String("sslpassword");
}

// URL text without user:password@'s password. In a URL that parses, the user part ends at the
// first '/', '?' or '#'; in one that does not, a password may hold any of them, so everything
// up to the last '@' counts as the user part.
QString WithoutUserPassword(const QString& Text, int AuthorityStart) {
    int UserEnd = -1;
    if (QUrl(Text, QUrl::StrictMode).isValid()) {
        static const QRegularExpression AuthorityEnd(QStringLiteral("[/?#]"));
        int End = Text.indexOf(AuthorityEnd, AuthorityStart);
        if (End < 0) {
            End = int(Text.size());
        }
        UserEnd = Text.lastIndexOf(QLatin1Char('@'), End - 1);
        if (UserEnd < AuthorityStart) {
            UserEnd = -1;
        }
    } else {
        UserEnd = Text.lastIndexOf(QLatin1Char('@'));
    }
    if (UserEnd < AuthorityStart) {
        return Text;
    }
    const int Colon = Text.indexOf(QLatin1Char(':'), AuthorityStart);
    if (Colon < 0 || Colon > UserEnd) {
        return Text;
    }
    return Text.left(Colon) + Text.mid(UserEnd);
}

// The query items after the first '?' from Start on, without the secret ones.
QString WithoutSecretItems(const QString& Text, int Start) {
    const int Question = Text.indexOf(QLatin1Char('?'), Start);
    if (Question < 0) {
        return Text;
    }
    int FragmentAt = Text.indexOf(QLatin1Char('#'), Question);
    if (FragmentAt < 0) {
        FragmentAt = int(Text.size());
    }
    QStringList Kept;
    for (const QString& Item : Text.mid(Question + 1, FragmentAt - Question - 1)
                                   .split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        if (!IsSecretOption(Item.section(QLatin1Char('='), 0, 0))) {
            Kept << Item;
        }
    }
    return Text.left(Question) + (Kept.isEmpty() ? QString() : QLatin1Char('?') + Kept.join('&')) +
           Text.mid(FragmentAt);
}

} // namespace

std::string RedactedLocation(const std::string& Location) {
    QString Text = QString::fromStdString(Location);
    static const QRegularExpression Scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QRegularExpressionMatch Url = Scheme.match(Text);
    if (Url.hasMatch()) {
        const int AuthorityStart = int(Url.capturedLength());
        Text = WithoutUserPassword(Text, AuthorityStart);
        Text = WithoutSecretItems(Text, AuthorityStart);
        return Text.toStdString();
    }
    // libpq's key=value form: password='a b' or password=secret, wherever it stands.
    static const QRegularExpression KeyValue(
        QStringLiteral("(^|\\s)(ssl)?password\\s*=\\s*('([^'\\\\]|\\\\.)*'?|\\S*)\\s*"),
        QRegularExpression::CaseInsensitiveOption);
    Text.replace(KeyValue, QStringLiteral("\\1"));
    return Text.toStdString();
}
