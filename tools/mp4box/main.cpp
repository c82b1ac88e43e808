// mp4box: joins recordings and cuts clips out of them by copying their compressed audio.
// The program runs it beside itself for every proof clip; see usageText for the command line.

#include "Arguments.h"
#include "AudioFiles.h"
#include "StreamCopy.h"

#include <exception>
#include <iostream>

int main(int argc, char **argv)
{
    collectLibraryMessages();
    try {
        const Arguments arguments = parseArguments(std::vector<std::string>(argv + 1, argv + argc));
        switch (arguments.mode) {
        case Arguments::Mode::Help: std::cout << usageText; break;
        case Arguments::Mode::Join: joinFiles(arguments); break;
        case Arguments::Mode::Cut: cutFile(arguments); break;
        }
        return 0;
    } catch (const UsageError &error) {
        std::cerr << "mp4box: " << error.what() << "\n\n" << usageText;
        return 2;
    } catch (const std::exception &error) {
        std::cerr << "mp4box: " << error.what() << '\n';
        return 1;
    }
}
