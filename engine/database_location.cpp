// Reading database locations with QUrl (percent-decoding, IPv6 hosts, query items).
#include "database_location.h"

#include "db_types.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <utility>
#include <vector>

namespace {

// An empty port gives -1, the value TAliasDef holds for "none given", while text that is not a
// whole number raises. Callers that keep ports as text use it for that check alone and drop the
// result.
int CheckPort(const QString& Port) {
    bool Ok = false;
    const int Number = Port.toInt(&Ok);
    if (!Ok && !Port.isEmpty()) {
        throw EDatabaseError("The port of the database URL is not a number");
    }
    return Ok ? Number : -1;
}

// The URL with only the first server of its host list; Servers gets each (host, port) of the
// list as written (an IPv6 host keeps its brackets).
QString WithFirstServer(const QString& Text, std::vector<std::pair<QString, QString>>& Servers) {
    // The caller has already matched one of the two schemes, so "://" is there, and the 3 steps
    // over it.
    const qsizetype Start = Text.indexOf(QLatin1String("://")) + 3;
    qsizetype End = Start;
    while (End < Text.size() && Text[End] != QLatin1Char('/') && Text[End] != QLatin1Char('?')) {
        ++End;
    }
    const qsizetype At = Text.lastIndexOf(QLatin1Char('@'), End - 1);
    const qsizetype HostsAt = At >= Start ? At + 1 : Start;
    const QString Hosts = Text.mid(HostsAt, End - HostsAt);
    // Servers stays empty for a single server, and the caller goes by that: a list adds at least
    // two entries.
    if (!Hosts.contains(QLatin1Char(','))) {
        return Text;
    }
    for (const QString& Server : Hosts.split(QLatin1Char(','))) {
        // A colon within brackets belongs to an IPv6 address. In "[::1]:5433" the last colon (5)
        // comes after the bracket (4), so 5433 is the port; in "[::1]" it comes before, so there
        // is none. A plain "h1" has -1 for both and gets no port either.
        const qsizetype Bracket = Server.lastIndexOf(QLatin1Char(']'));
        const qsizetype Colon = Server.lastIndexOf(QLatin1Char(':'));
        if (Colon > Bracket) {
            Servers.emplace_back(Server.left(Colon), Server.mid(Colon + 1));
        } else {
            Servers.emplace_back(Server, QString());
        }
    }
    return Text.left(HostsAt) + Hosts.section(QLatin1Char(','), 0, 0) + Text.mid(End);
}

// Several servers: the hosts and ports as libpq's lists take them (one port per host, or
// none at all).
void SetServers(TAliasDef& Def, const std::vector<std::pair<QString, QString>>& Servers) {
    // Both lists grow by one entry per server, a missing port as an empty entry, because host and
    // port are matched by their place in the list.
    QStringList Hosts, Ports;
    bool AnyPort = false;
    for (const auto& [Host, Port] : Servers) {
        QString Name = QUrl::fromPercentEncoding(Host.toUtf8());
        // Brackets belong to the URL's notation only. The definition keeps the bare address, and
        // ShownLocation puts them back when it finds a colon in a host.
        if (Name.startsWith(QLatin1Char('[')) && Name.endsWith(QLatin1Char(']'))) {
            Name = Name.mid(1, Name.size() - 2);
        }
        // A '/' can get here only percent-encoded, since a plain one ends the host list. It would
        // make the host a socket directory, which is taken through ?host= instead.
        if (Name.isEmpty() || Name.contains(QLatin1Char('/'))) {
            throw EDatabaseError("A host of the database URL's list is empty or not valid; it "
                                 "reads postgresql://user@host1:port1,host2:port2/name");
        }
        Hosts << Name;
        CheckPort(Port);
        AnyPort = AnyPort || !Port.isEmpty();
        Ports << Port;
    }
    Def.HostName = Hosts.join(QLatin1Char(',')).toStdString();
    Def.Port = -1;
    // "h1,h2:5433" gives the port list ",5433", where the empty place means libpq's default port.
    // With no port at all the join would leave bare commas, so PortList stays empty.
    if (AnyPort) {
        Def.PortList = Ports.join(QLatin1Char(',')).toStdString();
    }
}

} // namespace

// The URL's own parts are read first and its query items after them in the order written, so
// ?host=, ?port= and ?user= replace what stands before the path.
TAliasDef AliasDefOfLocation(const std::string& Location) {
    TAliasDef Def;
    const QString Text = QString::fromStdString(Location);
    if (!Text.startsWith(QLatin1String("postgresql://")) &&
        !Text.startsWith(QLatin1String("postgres://"))) {
        if (!Text.startsWith(QLatin1String("file:"))) {
            // A plain path is taken letter for letter: a '%' or '?' in a file name stays part of
            // it. Only the file: form below is percent-decoded and may carry a query.
            Def.DatabaseName = Location;
            return Def;
        }
        const QUrl Url(Text);
        Def.DatabaseName = Url.toLocalFile().toStdString();
        const QString Busy = QUrlQuery(Url).queryItemValue(QStringLiteral("busy_timeout"));
        if (!Busy.isEmpty()) {
            bool Ok = false;
            // A negative number is accepted and works like the default of -1, because Reopened
            // sets the timeout only from 0 up.
            Def.BusyTimeout = Busy.toInt(&Ok);
            if (!Ok) {
                throw EDatabaseError("The busy_timeout of the database location is not a number");
            }
        }
        return Def;
    }
    // QUrl reads one host; a list (libpq's h1:5432,h2:5433) is read here, the URL with the
    // first of them by QUrl.
    std::vector<std::pair<QString, QString>> Servers;
    const QUrl Url(WithFirstServer(Text, Servers), QUrl::StrictMode);
    // Neither the text nor QUrl's account of it is echoed: either may hold a password.
    if (!Url.isValid()) {
        throw EDatabaseError(
            "The database URL is not valid; it reads postgresql://user@host:port/name");
    }
    Def.Driver = "QPSQL";
    // The path starts with the '/' that separates it from the host, so "/sales" gives "sales". A
    // URL without a path, or with "/" alone, gives an empty name and is refused.
    Def.DatabaseName = Url.path().mid(1).toStdString();
    if (Def.DatabaseName.empty()) {
        throw EDatabaseError(
            "The database URL names no database (postgresql://user@host:port/name)");
    }
    Def.HostName = Url.host().toStdString();
    Def.Port = Url.port(-1);
    // Url knows only the first server at this point, so its host and port are replaced by the
    // whole list. This has to come before the query items, which may replace the list in turn.
    if (Servers.size() > 1) {
        SetServers(Def, Servers);
    }
    Def.UserName = Url.userName().toStdString();
    Def.Password = Url.password().toStdString();
    QStringList Options;
    for (const auto& [Key, Value] : QUrlQuery(Url).queryItems(QUrl::FullyDecoded)) {
        if (Key == QLatin1String("host")) {
            Def.HostName = Value.toStdString();
        } else if (Key == QLatin1String("port") && Value.contains(QLatin1Char(','))) {
            // Port and PortList exclude each other: a list sets Port to -1, and the single port
            // below clears the list. Otherwise Reopened would hand both to the connection.
            Def.Port = -1;
            Def.PortList = Value.toStdString();
            for (const QString& Port : Value.split(QLatin1Char(','))) {
                CheckPort(Port);
            }
        } else if (Key == QLatin1String("port")) {
            Def.Port = CheckPort(Value);
            Def.PortList.clear();
        } else if (Key == QLatin1String("read_from")) {
            if (Value != QLatin1String("standby") && Value != QLatin1String("primary")) {
                throw EDatabaseError("The read_from of the database URL is standby or primary");
            }
            // This key is not one of libpq's, so it ends here as a flag and does not join Options;
            // AliasReadConnection acts on it.
            Def.ReadFromStandby = Value == QLatin1String("standby");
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
    // Qt SQL takes connection options separated by ';', and StandbyOptions splits them at the same
    // sign.
    Def.ConnectOptions = Options.join(QLatin1Char(';')).toStdString();
    return Def;
}

void DefineAliasFromLocation(const std::string& Alias, const std::string& Location) {
    DefineAlias(Alias, AliasDefOfLocation(Location));
}

// The URL is built anew from the definition's fields and Password is never put into it. The result
// still passes through RedactedLocation, as does a file's name, since AliasDefOfLocation takes any
// text that is not a PostgreSQL or file: URL as a path, even a key=value connection string.
std::string ShownLocation(const TAliasDef& Def) {
    if (Def.Driver != "QPSQL") {
        return RedactedLocation(Def.DatabaseName);
    }
    // To libpq a host starting with '/' is a socket directory. It cannot stand in the host's place
    // of a URL, so it is shown as ?host=, with its port list beside it.
    const bool Socket = !Def.HostName.empty() && Def.HostName[0] == '/';
    const QStringList Hosts = QString::fromStdString(Def.HostName).split(QLatin1Char(','));
    QUrlQuery Q;
    if (Socket) {
        Q.addQueryItem(QStringLiteral("host"), QString::fromStdString(Def.HostName));
        if (!Def.PortList.empty()) {
            Q.addQueryItem(QStringLiteral("port"), QString::fromStdString(Def.PortList));
        }
    }
    // Where the connection goes is part of the place; other options (sslmode, ...) are not.
    for (const QString& Option :
         QString::fromStdString(Def.ConnectOptions).split(QLatin1Char(';'))) {
        if (Option.startsWith(QLatin1String("target_session_attrs="))) {
            Q.addQueryItem(Option.section(QLatin1Char('='), 0, 0),
                           Option.section(QLatin1Char('='), 1));
        }
    }
    if (Def.ReadFromStandby) {
        Q.addQueryItem(QStringLiteral("read_from"), QStringLiteral("standby"));
    }
    QUrl Url;
    Url.setScheme(QStringLiteral("postgresql"));
    Url.setUserName(QString::fromStdString(Def.UserName));
    // A list leaves the URL's host empty here and is written by hand further down.
    if (!Socket && Hosts.size() == 1) {
        Url.setHost(Hosts[0]);
    }
    Url.setPort(Def.Port);
    Url.setPath(QLatin1Char('/') + QString::fromStdString(Def.DatabaseName));
    Url.setQuery(Q);
    QString Text = Url.toString(QUrl::FullyEncoded);
    // QUrl holds one host: a list is written in the place of the empty one.
    if (!Socket && Hosts.size() > 1) {
        const QStringList Ports = QString::fromStdString(Def.PortList).split(QLatin1Char(','));
        QStringList Servers;
        for (qsizetype I = 0; I < Hosts.size(); ++I) {
            // A colon in a bare host marks an IPv6 address, which needs its brackets back so that
            // its colons are not read as the start of a port.
            QString Server = Hosts[I].contains(QLatin1Char(':'))
                                 ? QLatin1Char('[') + Hosts[I] + QLatin1Char(']')
                                 : QString::fromUtf8(QUrl::toPercentEncoding(Hosts[I]));
            if (I < Ports.size() && !Ports[I].isEmpty()) {
                Server += QLatin1Char(':') + Ports[I];
            }
            Servers << Server;
        }
        Text = QStringLiteral("postgresql://") +
               (Def.UserName.empty() ? QString() : Url.userName(QUrl::FullyEncoded) + '@') +
               Servers.join(QLatin1Char(',')) + Url.path(QUrl::FullyEncoded) +
               (Q.isEmpty() ? QString() : '?' + Url.query(QUrl::FullyEncoded));
    }
    return RedactedLocation(Text.toStdString());
}

std::string ShownServers(const TAliasDef& Def) {
    // Without a host libpq connects through its default local socket, so an empty name is shown as
    // a socket too, only without a directory.
    if (Def.HostName.empty() || Def.HostName[0] == '/') {
        QString Shown = QStringLiteral("local socket");
        if (!Def.HostName.empty()) {
            Shown += QLatin1Char(' ') + QString::fromStdString(Def.HostName);
        }
        if (Def.Port >= 0) {
            Shown += QLatin1Char(':') + QString::number(Def.Port);
        }
        return Shown.toStdString();
    }
    const QStringList Hosts = QString::fromStdString(Def.HostName).split(QLatin1Char(','));
    const QStringList Ports = QString::fromStdString(Def.PortList).split(QLatin1Char(','));
    QStringList Servers;
    for (qsizetype I = 0; I < Hosts.size(); ++I) {
        QString Server = Hosts[I];
        // A single Port holds for each host, while PortList goes by place. Splitting an empty
        // PortList still yields one empty entry, hence the test for an empty port besides the one
        // for the range.
        if (Def.Port >= 0) {
            Server += QLatin1Char(':') + QString::number(Def.Port);
        } else if (I < Ports.size() && !Ports[I].isEmpty()) {
            Server += QLatin1Char(':') + Ports[I];
        }
        Servers << Server;
    }
    return Servers.join(QStringLiteral(", ")).toStdString();
}

namespace {

// The options of libpq that carry a secret.
bool IsSecretOption(const QString& Key) {
    // The key is decoded, trimmed and lower-cased before it is compared, so "PASSWORD" and
    // "p%61ssword" count as well.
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
    // The first colon ends the user name. One that comes after the '@' belongs to the host or
    // port, as in "u@h:5432", and then there is no password to take out.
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
        // Only the key decides, and kept items are copied as typed, without decoding and encoding
        // them again.
        if (!IsSecretOption(Item.section(QLatin1Char('='), 0, 0))) {
            Kept << Item;
        }
    }
    // The '?' goes too when no item is left: "?password=x" vanishes, while
    // "?sslmode=require&password=x" becomes "?sslmode=require".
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
    // The pattern also takes the blanks after the value, and \1 puts back the one before the key:
    // "host=h password=x dbname=d" becomes "host=h dbname=d". A quoted value whose closing quote
    // is missing is removed up to the end of the text.
    Text.replace(KeyValue, QStringLiteral("\\1"));
    return Text.toStdString();
}
