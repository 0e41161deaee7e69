#pragma once

#include <QNetworkProxyFactory>
#include <QString>

// Which proxy an exchange with the service goes through. The conventional variables
// come first, lower case before upper case: https_proxy (http_proxy for http), then
// all_proxy, unless no_proxy names the host; without them, the desktop's settings as
// far as Qt's system proxy support reads them. Credentials the user typed for a proxy
// are kept in memory for the run, never written or logged.
class ServiceProxy : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query = QNetworkProxyQuery()) override;

    // The proxy of an address such as "http://user:password@proxy:3128" or "proxy:3128".
    static QNetworkProxy fromAddress(const QString& address);
    // Whether a no_proxy list ("example.com,.local,10.0.0.1,*") names the host.
    static bool bypasses(const QString& noProxy, const QString& host);
    // "host:port" of the proxy that an exchange with url goes through; empty for none.
    static QString describe(const QUrl& url);

    // Offered to the proxy from then on.
    static void rememberCredentials(const QString& user, const QString& password);
};
