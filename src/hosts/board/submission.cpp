// A submission judged: the verdict and the store's outcome as the answer; a name's throws.
#include "hosts/board/submission.h"

#include "hosts/board/board_json.h"
#include "hosts/board/content_id.h"

JsonAnswer answerSubmission(Store& store, const std::string& body, const Verdict& verdict,
                             const std::string& received) {
    if (!verdict.accepted()) return {422, refusalJson(*verdict.refusal)};
    const std::string id = contentId(body);
    const Submission s = store.add(id, body, verdict.throws, received);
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
