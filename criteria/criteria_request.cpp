// Requests of a search and their JSON form (Qt's JSON reader and writer), which saved searches
// keep.
#include "criteria_request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

int TCriteriaRequest::IndexOf(const std::string& Name) const {
    for (size_t I = 0; I < Names.size(); ++I) {
        if (Names[I] == Name) {
            return static_cast<int>(I);
        }
    }
    return -1;
}

namespace {

QString Q(const std::string& S) {
    return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size()));
}

std::string S(const QString& Q) {
    return Q.toUtf8().toStdString();
}

} // namespace

std::string SearchToText(const TCriteriaSearch& Search) {
    QJsonArray Requests;
    for (const TCriteriaRequest& R : Search) {
        QJsonArray Fields;
        for (size_t I = 0; I < R.Names.size(); ++I) {
            QJsonObject F;
            F["name"] = Q(R.Names[I]);
            F["value"] = Q(R.Values[I]);
            F["kind"] = R.Criteria[I].OpKind;
            F["op"] = Q(R.Criteria[I].OpText);
            F["chosen"] = R.Criteria[I].MenuChosen;
            Fields.append(F);
        }
        QJsonObject O;
        O["matchAny"] = R.MatchMode == mmMatchAny;
        O["omit"] = R.Omit;
        O["fields"] = Fields;
        Requests.append(O);
    }
    QJsonObject Root;
    Root["requests"] = Requests;
    return QJsonDocument(Root).toJson(QJsonDocument::Compact).toStdString();
}

bool SearchFromText(const std::string& Text, TCriteriaSearch& Search) {
    QJsonParseError Error;
    const QJsonDocument Doc = QJsonDocument::fromJson(QByteArray::fromStdString(Text), &Error);
    if (Error.error != QJsonParseError::NoError || !Doc.isObject() ||
        !Doc.object()["requests"].isArray()) {
        return false;
    }
    TCriteriaSearch Read;
    for (const QJsonValue& RV : Doc.object()["requests"].toArray()) {
        if (!RV.isObject() || !RV.toObject()["fields"].isArray()) {
            return false;
        }
        const QJsonObject O = RV.toObject();
        TCriteriaRequest R;
        R.MatchMode = O["matchAny"].toBool() ? mmMatchAny : mmMatchAll;
        R.Omit = O["omit"].toBool();
        for (const QJsonValue& FV : O["fields"].toArray()) {
            const QJsonObject F = FV.toObject();
            const int Kind = F["kind"].toInt(-1);
            if (!F["name"].isString() || Kind < okCompare || Kind > okNone) {
                return false;
            }
            TSvkData D;
            D.OpKind = static_cast<uint8_t>(Kind);
            D.OpText = S(F["op"].toString());
            D.MenuChosen = F["chosen"].toBool();
            R.Names.push_back(S(F["name"].toString()));
            R.Values.push_back(S(F["value"].toString()));
            R.Criteria.push_back(D);
        }
        Read.push_back(std::move(R));
    }
    if (Read.empty()) {
        return false;
    }
    Search = std::move(Read);
    return true;
}
