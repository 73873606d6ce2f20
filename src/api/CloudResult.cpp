/*
 * Copies a finished call's code and reply parts into a CloudResult. It also tells apart a reply
 * that parsed as JSON but was judged a failure without any message.
 */
#include "api/CloudResult.h"

#include "api/POS_Http.h"

#include <QJsonDocument>

bool CloudResult::unreadable() const
{
    return code == -1 && errorMessage.isEmpty() && !QJsonDocument::fromJson(replyBytes).isNull();
}

CloudResult CloudResult::of(const POS_Http &http, int code)
{
    CloudResult result;
    result.code = code;
    result.errorMessage = http.errorMessage();
    result.response = http.response();
    result.replyBytes = http.replyBytes();
    result.errorCount = http.errorCount();
    return result;
}
