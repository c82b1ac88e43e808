/*
 * Runs one command line from parsing to exit status, turning exceptions derived from
 * std::exception into a message and a status.
 */
#include "Job.h"

#include "Arguments.h"
#include "StreamCopy.h"

#include <exception>
#include <iostream>

int runJob(const std::vector<std::string> &args)
{
    try {
        const Arguments arguments = parseArguments(args);
        switch (arguments.mode) {
        case Arguments::Mode::Help: std::cout << usageText; break;
        case Arguments::Mode::Join: joinFiles(arguments); break;
        case Arguments::Mode::Cut: cutFile(arguments); break;
        }
        return 0;
    } catch (const UsageError &error) {
        // Caught before std::exception, its base; in the other order a bad command line would
        // return 1.
        std::cerr << "mp4box: " << error.what() << "\n\n" << usageText;
        return 2;
    } catch (const std::exception &error) {
        std::cerr << "mp4box: " << error.what() << '\n';
        return 1;
    }
}
