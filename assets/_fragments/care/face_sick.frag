<ellipse cx="611" cy="196" rx="30" ry="36" fill="#ffffff"/>
    <circle cx="617" cy="210" r="14" fill="#2b1a0c" stroke="none"/>
    <path d="M 581 198 A 30 36 0 0 1 641 198 Z" fill="{{body}}"/>
    <ellipse cx="672" cy="192" rx="20" ry="32" fill="#ffffff"/>
    <circle cx="676" cy="205" r="10" fill="#2b1a0c" stroke="none"/>
    <path d="M 652 194 A 20 32 0 0 1 692 194 Z" fill="{{body}}"/>
    <path d="M 586 150 L 632 136" fill="none"/>
    <path d="M 660 134 L 690 146" fill="none"/>
    <path d="M 622 266 Q 648 246 676 264" fill="none"/>
