// A submission judged: the verdict and the store's outcome as the answer; a name's throws.
#include "hosts/board/submission.h"

#include "hosts/board/board_json.h"
#include "hosts/board/content_id.h"
#include "platform/cp437.h"

JsonAnswer answerSubmission(Store& store, const std::string& body, const Verdict& verdict,
                            const std::string& received) {
    if (!verdict.accepted()) return {422, refusalJson(*verdict.refusal)};
    const std::string id = contentId(body);
    Submission s;
    try {
        s = store.add(id, body, verdict.throws, received);
    } catch (const std::exception&) {
        // Another board on the same database stored the same replay or throw in the same moment (its key or
        // the fingerprint's unique index stopped this one): judged again, it is now what that one stored.
        s = store.add(id, body, verdict.throws, received);
    }
    const int status = s.stored() == 0 ? 422 : s.fresh ? 201 : 200;
    return {status, submissionJson(id, s)};
}

JsonAnswer answerRecords(Store& store, int limit, const std::optional<std::string>& name) {
    if (!name) return {200, boardJson(store.bestPerName(limit), store.topThrows(limit))};
    int rank = 0;
    const std::vector<BoardThrow> throws = store.namedThrows(*name, limit, rank);
    return {200, namedJson(*name, rank, throws)};
}

JsonAnswer refusalAnswer(int status, RefusalCode code, const std::string& detail) {
    return {status, refusalJson(Refusal{code, detail, {}})};
}

int judgeStoredReplaysAgain(Store& store, const VerifyLimits& limits) {
    int judged = 0;
    for (const std::string& id : store.replaysToJudgeAgain()) {
        const std::optional<std::string> body = store.replay(id);
        if (!body) continue;
        store.judgeAgain(id, verifyReplay(*body, limits));
        ++judged;
    }
    return judged;
}

std::optional<std::string> nameOfQuery(std::string_view encoded) {
    if (encoded.size() > 512) return std::nullopt;
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string text;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '+') {
            text += ' ';
        } else if (encoded[i] == '%') {
            if (i + 2 >= encoded.size()) return std::nullopt;
            const int high = hex(encoded[i + 1]), low = hex(encoded[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            text += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            text += encoded[i];
        }
    }
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Character c = decodeUtf8(text, at);
        if (!c.valid) return std::nullopt;
        at += c.length;
    }
    return text;
}
