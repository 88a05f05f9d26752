/*
 * Builds a picture's transfer request: a GET that writes to the target, uses a fixed agent and
 * fails on an error status, with the job's conditions and accept test added.
 */
#include "net/PictureJob.h"

TransferRequest pictureRequest(const QString& address, const QString& target)
{
    TransferRequest request;
    request.address = address;
    request.userAgent = "Mozilla/5.0";
    request.failOnError = true;   // no error page saved as a picture
    request.file = target;
    return request;
}

TransferRequest pictureRequest(const PictureJob& job)
{
    TransferRequest request = pictureRequest(job.address, job.target);
    request.headers = job.conditions;
    request.accept = job.accept;
    // With no file to keep, the request still runs so the headers can be read, but the replacement
    // test declines every body.
    if (job.accept && (job.target.isEmpty() || job.folderMissing)) {
        request.file.clear();
        request.accept = [](const TransferResult&) { return false; };
    }
    return request;
}
