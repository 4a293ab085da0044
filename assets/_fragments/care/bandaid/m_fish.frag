<path d="M -8 0 Q -2 -7 5 0 Q -2 7 -8 0 Z M 4 0 L 9 -5 L 9 5 Z"/><circle cx="-4" cy="-1" r="1.2" fill="#ffffff"/>
