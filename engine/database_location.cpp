// Reading database locations with QUrl (percent-decoding, IPv6 hosts, query items).
#include "database_location.h"

#include "db_types.h"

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
        return Def.DatabaseName;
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
    return Url.toString().toStdString();
}
