// mp4box: joins recordings and cuts clips out of them by copying their compressed audio.
// The program runs it beside itself for every proof clip, or once for a whole batch of clips (-batch);
// see usageText for the command line.

#include "AudioFiles.h"
#include "BatchServer.h"
#include "Job.h"

#include <string>

int main(int argc, char **argv)
{
    collectLibraryMessages();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args == std::vector<std::string>{batchOption})
        return serveBatch();
    return runJob(args);
}
