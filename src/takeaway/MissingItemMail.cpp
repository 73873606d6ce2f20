/*
 * Keeps the notice as one HTML template string and fills it by plain text replacement;
 * missingItemMailBody copies the template and replaces each placeholder in turn.
 */
#include "takeaway/MissingItemMail.h"

#include <QDateTime>

// clang-format off
const QString MISSING_ITEM_MAIL_HTML = QString::fromUtf8(
    "<!DOCTYPE html>\n"
    "<html>\n"
    "\t<head lang=\"en\">\n"
    "\t\t<meta charset=\"UTF-8\">\n"
    "\t\t<title>vu外卖</title>\n"
    "\t\t<base target=\"_blank\" />\n"
    "\t\t<style type=\"text/css\" id=\"blockquoteStyle\">\n"
    "\t\t\tblockquote { display: none; }\n"
    "\t\t</style>\n"
    "\t\t<style type=\"text/css\">\n"
    "\t\t\tbody { font-size: 14px; font-family: arial, verdana, sans-serif; line-height: 1.666; padding: 0; margin: 0; overflow: auto; white-space: normal; word-wrap: break-word; word-break: break-all; min-height: 100px; }\n"
    "\t\t\ttd, input, button, select, body { font-family: Helvetica, 'Microsoft Yahei', verdana; }\n"
    "\t\t\tth, td { font-family: inherit; font-size: inherit; line-height: inherit; }\n"
    "\t\t\timg { border: 0; }\n"
    "\t\t\theader, footer, section, aside, article, nav, figure, figcaption { display: block; }\n"
    "\t\t\t/* pre { font-family: '宋体'; white-space: pre-wrap; white-space: -moz-pre-wrap; word-wrap: break-word; } */\n"
    "\t\t</style>\n"
    "\t\t<style id=\"ntes_link_color\" type=\"text/css\">\n"
    "\t\t\ta, td a { color: #1D6CA3; }\n"
    "\t\t</style>\n"
    "\t</head>\n"
    "\t<body>\n"
    "<pre>\n"
    "\t\t尊敬的$toName:\n"
    "\t\t\t\t门店：$shopName，货号为$itemNumber的物料不存在，请确定是否有该货号物料或者该物料对所有经营单元开放。\n"
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tPOS客户端\n"
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t$date\n"
    "</pre>\n"
    "\t</body>\n"
    "</html>");
// clang-format on

QString missingItemMailBody(
    const QString &shopName, const QString &itemNumber, const QDateTime &now)
{
    // The replacements work on a copy, so the shared template keeps its placeholders for the next
    // mail.
    QString body = MISSING_ITEM_MAIL_HTML;
    body.replace(QStringLiteral("$toName"), QStringLiteral("门店管理员"));
    // Escaping keeps outside text from altering the markup; for example, "A&B <1>" is inserted as
    // "A&amp;B &lt;1&gt;".
    body.replace(QStringLiteral("$shopName"), shopName.toHtmlEscaped());
    body.replace(QStringLiteral("$itemNumber"), itemNumber.toHtmlEscaped());
    // The date is not escaped: this format yields only digits, dashes, colons and a space.
    body.replace(QStringLiteral("$date"), now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    return body;
}
