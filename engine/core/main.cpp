// The program: runs the application and, however it ends, releases everything in order.

#include "core/BrelkApplication.h"

int main()
{
    return bk::BrelkApplication::runProgram();
}
